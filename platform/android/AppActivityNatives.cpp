// `caller` is the activity object or, for natives declared static, its class: neither is used.
#include "AppActivityNatives.h"

#include <memory>

#include "Base/JavaCallbackPerform.h"
#include "JniJavaHost.h"
#include "JniString.h"

namespace {
std::unique_ptr<JavaHost> makeJniHost() { return std::make_unique<JniJavaHost>(); }
}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    // Called while the activity loads the library, before the engine runs: only plain stores here.
    JniJavaHost::setJavaVM(vm);
    JavaHost::setPlatformFactory(&makeJniHost);
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_zelq_korvel_AppActivity_resumeMusic(JNIEnv*, jobject) {
    JavaCallbackPerform::handOver(JavaCallbackPerform::RESUME_MUSIC);
}

JNIEXPORT void JNICALL Java_com_zelq_korvel_AppActivity_pauseGame(JNIEnv*, jobject) {
    JavaCallbackPerform::handOver(JavaCallbackPerform::PAUSE_GAME);
}

JNIEXPORT void JNICALL Java_com_zelq_korvel_AppActivity_closeMusic(JNIEnv*, jobject) {
    JavaCallbackPerform::handOver(JavaCallbackPerform::CLOSE_MUSIC);
}

JNIEXPORT void JNICALL Java_com_zelq_korvel_AppActivity_openMusic(JNIEnv*, jobject) {
    JavaCallbackPerform::handOver(JavaCallbackPerform::OPEN_MUSIC);
}

JNIEXPORT void JNICALL Java_com_zelq_korvel_AppActivity_loginResult(JNIEnv* env, jobject, jstring text) {
    JavaCallbackPerform::handOver(JavaCallbackPerform::LOGIN_RESULT, jni::toUtf8(env, text));
}

JNIEXPORT void JNICALL Java_com_zelq_korvel_AppActivity_payResult(JNIEnv* env, jobject, jstring text) {
    JavaCallbackPerform::handOver(JavaCallbackPerform::PAY_RESULT, jni::toUtf8(env, text));
}

}  // extern "C"
