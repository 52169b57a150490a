#pragma once
// What JaveNativeInterface calls through to reach the host activity. On a phone (or a JVM) the
// host is real JNI; on the desktop a stand-in answers from settings. The host only reports what
// it found: the fallback texts for a missing activity or method are JaveNativeInterface's.
// Hosts are called on the render thread only.
#include <memory>
#include <string>
#include <variant>
#include <vector>

// An argument of a Java method: an int or a text (UTF-8).
using JavaValue = std::variant<int, std::string>;

class JavaHost {
public:
    // The activity object; null when it is not reachable. A host may tie a reference to the
    // handle, released when the last copy goes.
    using Activity = std::shared_ptr<void>;
    using Factory = std::unique_ptr<JavaHost> (*)();

    virtual ~JavaHost() = default;

    // The object the activity class's static "getJniInstace" "()Ljava/lang/Object;" returns.
    virtual Activity getActivity() = 0;
    // Call a method of the activity by name and JNI signature; false when it has no such method.
    virtual bool callVoidMethod(const Activity& activity, const std::string& name, const std::string& signature,
                                const std::vector<JavaValue>& args) = 0;
    // The same for a method returning a text; a null Java string reads as the empty text.
    virtual bool callStringMethod(const Activity& activity, const std::string& name, const std::string& signature,
                                  const std::vector<JavaValue>& args, std::string& result) = 0;

    // The host of the platform the library was loaded into. Set by the JNI load entry before the
    // engine runs (it is a plain pointer store, safe from the loading thread); without one the
    // desktop host is used.
    static void setPlatformFactory(Factory factory);
    static Factory getPlatformFactory();
};
