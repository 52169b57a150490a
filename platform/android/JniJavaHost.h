#pragma once
// The activity reached through JNI: "com.zelq.korvel.AppActivity", its static "getJniInstace"
// and the methods JaveNativeInterface names. Every local reference made for an argument or
// returned by a call is deleted right after the call; Java exceptions are cleared, never left
// pending for the next call.
#include <jni.h>

#include "Base/JavaHost.h"

class JniJavaHost : public JavaHost {
public:
    static constexpr const char* ACTIVITY_CLASS = "com/zelq/korvel/AppActivity";

    // The VM the library was loaded into; the activity class is looked up at once (from the
    // loading thread its class loader is the app's) and kept.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's environment, attaching the thread when it is not yet attached
    // (it is detached again when it ends). Null without a VM.
    static JNIEnv* getEnv();

    Activity getActivity() override;
    bool callVoidMethod(const Activity& activity, const std::string& name, const std::string& signature,
                        const std::vector<JavaValue>& args) override;
    bool callStringMethod(const Activity& activity, const std::string& name, const std::string& signature,
                          const std::vector<JavaValue>& args, std::string& result) override;

private:
    // Shared by both calls: the method's id (its signature must return `returnType`) and the arguments as Java values, with the strings
    // made for them (the caller deletes those). False when the method or the arguments do not fit.
    bool prepare(JNIEnv* env, jobject activity, const std::string& name, const std::string& signature,
                 const char* returnType, const std::vector<JavaValue>& args, jmethodID& method,
                 std::vector<jvalue>& values, std::vector<jobject>& made);
};
