package vexeltest;

import java.util.concurrent.atomic.AtomicIntegerArray;

/**
 * Java half of the bridge tests: natives of the probe library (a stand-in for a game library)
 * and helpers the C++ tests call to look at the JVM's state.
 */
public final class Probe {
    private Probe() {}

    // --- natives of libvexel_jni_probe.so ---

    /** Posts a task to the drawing thread that calls {@link #delivered}(thread, seq) back. */
    public static native void post(int thread, int seq);

    /** Calls call_multilang(text) of the host activity from the calling thread. */
    public static native boolean callDirect(String text);

    /** Counters of the probe's layer and application. */
    public static native int touchesBegan();

    public static native int touchesMoved();

    public static native int touchesEnded();

    public static native int backKeys();

    public static native int pauses();

    public static native int resumes();

    public static native long frames();

    /** Thread id (native) of the thread that ran nativeInit, and of the caller. */
    public static native long drawThreadId();

    public static native long callerThreadId();

    // --- called back from native code ---

    static final int MAX_THREADS = 16;
    static final AtomicIntegerArray nextExpected = new AtomicIntegerArray(MAX_THREADS);
    static final AtomicIntegerArray outOfOrder = new AtomicIntegerArray(MAX_THREADS);
    static volatile long wrongThread = 0;
    static volatile long deliveredCount = 0;

    /** One delivery; must come on the drawing thread, in the order posted per thread. */
    public static void delivered(int thread, int seq) {
        if (callerThreadId() != drawThreadId()) wrongThread++;
        if (nextExpected.get(thread) != seq) outOfOrder.incrementAndGet(thread);
        nextExpected.set(thread, seq + 1);
        synchronized (Probe.class) {
            deliveredCount++;
        }
    }

    // --- helpers for the C++ tests ---

    /** Live Java threads with that name. */
    public static int threadsNamed(String name) {
        int n = 0;
        for (Thread t : Thread.getAllStackTraces().keySet()) {
            if (t.getName().equals(name)) n++;
        }
        return n;
    }

    /** UTF-16 length of a string, to see what arrived. */
    public static int length(String s) {
        return s.length();
    }

    /** Code points of a string, space separated in hex. */
    public static String codePoints(String s) {
        StringBuilder sb = new StringBuilder();
        s.codePoints().forEach(cp -> {
            if (sb.length() > 0) sb.append(' ');
            sb.append(Integer.toHexString(cp));
        });
        return sb.toString();
    }

    /** A string made in Java, to check the Java-to-UTF-8 direction. */
    public static String sample() {
        return "A\u00e9\u4e2d\ud83d\ude00";
    }
}
