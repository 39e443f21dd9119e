package org.vexel.lib;

/**
 * Settings of the engine inside the native library, set by the host before the start hook on
 * the drawing thread: where assets are read and files written, the device language, the random
 * seed, the game clock and the trace. An Android host passes its asset folder, its files
 * folder and the device language; a test or desktop host also fixes the seed and the clock so
 * that a run repeats exactly. A null or empty string is refused with a log line.
 */
public final class VexelEngine {
    private VexelEngine() {}

    /** The asset kit: a folder, or a zip archive holding the kit's files at its top level. */
    public static native void nativeSetAssetRoot(String folder);

    public static native void nativeSetWritablePath(String folder);

    /** Two-letter language code, e.g. "en". */
    public static native void nativeSetLanguage(String code);

    public static native void nativeSeedRandom(long seed);

    /** Seconds per frame of a fixed game clock; 0 or less: the real clock. */
    public static native void nativeSetFixedStep(double seconds);

    /** Opens the trace file (one line per event); false when it cannot be written. */
    public static native boolean nativeOpenTrace(String path, boolean verbose);

    public static native boolean nativeCloseTrace();

    /** One trace line "TIME KIND DETAILS" at the current game time. */
    public static native void nativeTraceEvent(String kind, String details);

    /** {live nodes, live textures, texture bytes, playing sound effects, web requests in flight}. */
    public static native long[] nativeStats();
}
