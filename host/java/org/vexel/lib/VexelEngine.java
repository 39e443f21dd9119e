package org.vexel.lib;

/**
 * Settings of the engine inside the native library, set by the host before the start hook on
 * the drawing thread. An Android host passes its files folder. A null or empty string is
 * refused with a log line.
 */
public final class VexelEngine {
    private VexelEngine() {}

    public static native void nativeSetWritablePath(String folder);
}
