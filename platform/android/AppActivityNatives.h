#pragma once
// The natives of "com.zelq.korvel.AppActivity" and the library's load entry. Each native runs on
// the activity's Java thread and only copies its text and queues it for the render thread.
#include <jni.h>

extern "C" {

// Keeps the VM, looks up the activity class and makes JNI the bridge's host. JNI 1.4.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

JNIEXPORT void JNICALL Java_com_zelq_korvel_AppActivity_resumeMusic(JNIEnv* env, jobject caller);
JNIEXPORT void JNICALL Java_com_zelq_korvel_AppActivity_pauseGame(JNIEnv* env, jobject caller);
JNIEXPORT void JNICALL Java_com_zelq_korvel_AppActivity_closeMusic(JNIEnv* env, jobject caller);
JNIEXPORT void JNICALL Java_com_zelq_korvel_AppActivity_openMusic(JNIEnv* env, jobject caller);
JNIEXPORT void JNICALL Java_com_zelq_korvel_AppActivity_loginResult(JNIEnv* env, jobject caller, jstring text);
JNIEXPORT void JNICALL Java_com_zelq_korvel_AppActivity_payResult(JNIEnv* env, jobject caller, jstring text);

}  // extern "C"
