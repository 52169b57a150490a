/*
 * Calls methods of the Java activity from C++. Each call gets the current thread's environment,
 * checks the signature text against the C++ arguments, looks the method up, converts the arguments
 * and then clears exceptions and local references. The VM pointer and the activity class are
 * shared by all threads, and setJavaVM has to run first, since without a VM there is no
 * environment and every call fails.
 */
#include "JniJavaHost.h"

#include <atomic>
#include <mutex>

#include "JniString.h"
#include "engine/base/Log.h"

namespace {

std::atomic<JavaVM*> g_vm{nullptr};
std::mutex g_classMutex;
// Guarded by g_classMutex. A local reference would be invalid on other threads and after the
// native call that made it.
jclass g_activityClass = nullptr;  // global reference

// Detaches a thread we attached, when it ends.
struct ThreadDetacher {
    // Set only where getEnv attaches the thread itself, so threads that belong to Java are not
    // detached here.
    bool attached = false;
    ~ThreadDetacher() {
        if (JavaVM* vm = g_vm.load(); attached && vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadDetacher t_detacher;

// True (and the exception cleared) when a Java exception is pending.
bool clearException(JNIEnv* env) {
    // Few JNI functions may be called while an exception is pending, so this runs before the next
    // JNI work.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

jclass activityClass(JNIEnv* env) {
    std::lock_guard<std::mutex> lock(g_classMutex);
    if (g_activityClass) return g_activityClass;
    // On a thread attached from native code FindClass searches the system class loader, which does
    // not know the app's classes. That is why setJavaVM triggers the first lookup. A failure is
    // not remembered, so the next call tries again.
    jclass local = env->FindClass(JniJavaHost::ACTIVITY_CLASS);
    if (!local) {
        clearException(env);
        return nullptr;
    }
    g_activityClass = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return g_activityClass;
}

// The parameter types of a method signature: 'I' for int, 'S' for java.lang.String; false for
// any other type (no call of ours passes one).
bool parameterKinds(const std::string& signature, std::string& kinds) {
    if (signature.empty() || signature[0] != '(') return false;
    const std::string string = "Ljava/lang/String;";
    size_t at = 1;
    // "(ILjava/lang/String;)V" gives "IS". Kinds are appended along the way, so the output counts
    // only when the result is true.
    while (at < signature.size() && signature[at] != ')') {
        if (signature[at] == 'I') {
            kinds += 'I';
            ++at;
        } else if (signature.compare(at, string.size(), string) == 0) {
            kinds += 'S';
            at += string.size();
        } else {
            return false;
        }
    }
    // The loop also stops when the text runs out; only a closing parenthesis makes the list
    // complete.
    return at < signature.size();
}

// A thread that stays in native code does not get its local references freed by a return to Java,
// so they would pile up call after call.
void deleteAll(JNIEnv* env, std::vector<jobject>& made) {
    for (jobject ref : made)
        if (ref) env->DeleteLocalRef(ref);
    made.clear();
}

}  // namespace

void JniJavaHost::setJavaVM(JavaVM* vm) {
    // Stored before the lookup, because getEnv reads it.
    g_vm.store(vm);
    if (JNIEnv* env = getEnv()) activityClass(env);
}

JavaVM* JniJavaHost::getJavaVM() { return g_vm.load(); }

JNIEnv* JniJavaHost::getEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (state == JNI_OK) return env;
    // Attaching helps only a detached thread; other states, such as an unsupported JNI version,
    // are failures.
    if (state != JNI_EDETACHED) return nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    t_detacher.attached = true;
    return env;
}

JavaHost::Activity JniJavaHost::getActivity() {
    JNIEnv* env = getEnv();
    if (!env) return nullptr;
    jclass cls = activityClass(env);
    if (!cls) return nullptr;
    jmethodID method = env->GetStaticMethodID(cls, "getJniInstace", "()Ljava/lang/Object;");
    if (!method) {
        clearException(env);
        return nullptr;
    }
    jobject object = env->CallStaticObjectMethod(cls, method);
    if (clearException(env) || !object) {
        if (object) env->DeleteLocalRef(object);
        return nullptr;
    }
    // The reference is local, so the handle must be used and released on the thread that called
    // getActivity. The deleter asks for the environment again instead of keeping a pointer to it.
    return Activity(object, [](void* ref) {
        if (JNIEnv* e = getEnv()) e->DeleteLocalRef(static_cast<jobject>(ref));
    });
}

bool JniJavaHost::prepare(JNIEnv* env, jobject activity, const std::string& name, const std::string& signature,
                          const char* returnType, const std::vector<JavaValue>& args, jmethodID& method,
                          std::vector<jvalue>& values, std::vector<jobject>& made) {
    std::string kinds;
    // With "V" the signature must end in ")V": "(I)V" fits, "(I)I" does not. The JNI call used
    // afterwards has to match the method's real return type.
    const std::string returns = std::string(")") + returnType;
    const bool returnFits = signature.size() >= returns.size() &&
                            signature.compare(signature.size() - returns.size(), returns.size(), returns) == 0;
    if (!returnFits || !parameterKinds(signature, kinds) || kinds.size() != args.size()) {
        ELOG_WARN("java", "%s %s: arguments do not fit the signature", name.c_str(), signature.c_str());
        return false;
    }
    // The object's own class is asked, so methods added by a subclass of the activity are found
    // too.
    jclass cls = env->GetObjectClass(activity);
    method = env->GetMethodID(cls, name.c_str(), signature.c_str());
    env->DeleteLocalRef(cls);
    if (!method) {
        clearException(env);  // NoSuchMethodError: the activity lacks it
        return false;
    }
    values.resize(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        // Both the signature and the value held must agree, since jvalue is a union and Java would
        // read whichever member the signature names.
        if (kinds[i] == 'I' && std::holds_alternative<int>(args[i])) {
            values[i].i = std::get<int>(args[i]);
        } else if (kinds[i] == 'S' && std::holds_alternative<std::string>(args[i])) {
            jstring text = jni::toJava(env, std::get<std::string>(args[i]));
            if (!text) {
                clearException(env);
                // On failure the strings made for earlier arguments are freed here, so callers
                // clean up only after true.
                deleteAll(env, made);
                return false;
            }
            made.push_back(text);
            values[i].l = text;
        } else {
            ELOG_WARN("java", "%s %s: argument %zu has the wrong type", name.c_str(), signature.c_str(), i);
            deleteAll(env, made);
            return false;
        }
    }
    return true;
}

bool JniJavaHost::callVoidMethod(const Activity& activity, const std::string& name, const std::string& signature,
                                 const std::vector<JavaValue>& args) {
    JNIEnv* env = getEnv();
    if (!env || !activity) return false;
    jobject object = static_cast<jobject>(activity.get());
    jmethodID method = nullptr;
    std::vector<jvalue> values;
    std::vector<jobject> made;
    if (!prepare(env, object, name, signature, "V", args, method, values, made)) return false;
    env->CallVoidMethodA(object, method, values.data());
    if (clearException(env)) ELOG_WARN("java", "%s threw", name.c_str());
    deleteAll(env, made);
    // True means the method was called, even if it threw; false means it was not reached.
    return true;
}

bool JniJavaHost::callStringMethod(const Activity& activity, const std::string& name, const std::string& signature,
                                   const std::vector<JavaValue>& args, std::string& result) {
    JNIEnv* env = getEnv();
    if (!env || !activity) return false;
    jobject object = static_cast<jobject>(activity.get());
    jmethodID method = nullptr;
    std::vector<jvalue> values;
    std::vector<jobject> made;
    if (!prepare(env, object, name, signature, "Ljava/lang/String;", args, method, values, made)) return false;
    jobject returned = env->CallObjectMethodA(object, method, values.data());
    if (clearException(env)) {
        ELOG_WARN("java", "%s threw", name.c_str());
        if (returned) env->DeleteLocalRef(returned);
        // A throw is treated like a returned null: the result becomes the empty text and the call
        // still counts as made. When prepare fails, the result is left untouched.
        returned = nullptr;
    }
    // A method declared to return a String returns one (or null).
    result = jni::toUtf8(env, static_cast<jstring>(returned));
    if (returned) env->DeleteLocalRef(returned);
    deleteAll(env, made);
    return true;
}
