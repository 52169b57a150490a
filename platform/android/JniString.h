#pragma once
// Java strings to and from our UTF-8 texts. Java holds UTF-16; going through UTF-16 (rather than
// the VM's "modified UTF-8") keeps characters outside the BMP and embedded NULs intact.
#include <jni.h>

#include <string>

namespace jni {

// The text of a Java string; a null string is the empty text. Unpaired surrogates become U+FFFD.
std::string toUtf8(JNIEnv* env, jstring text);
// A new local reference, or null when the VM could not make one (an exception is then pending).
jstring toJava(JNIEnv* env, const std::string& text);

}  // namespace jni
