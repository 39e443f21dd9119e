package org.vexel.lib;

import com.tallowmere.vexel.jni.AndroidJNI;

/**
 * The Java host of the desktop runner's --java-host: it loads the native library with
 * System.load, owns the surface's lifecycle through a {@link VexelRenderer} and passes each
 * host event through the natives as an Android host would. The runner creates the GL context
 * and calls these methods on its one thread, which is therefore the drawing thread; input goes
 * through the renderer's queue and runs at once.
 */
public final class DesktopHost {
    private static final VexelRenderer renderer = new VexelRenderer();

    private DesktopHost() {}

    /** Loads the library; "" on success, else why not. */
    public static String load(String libraryPath) {
        try {
            System.load(libraryPath);
            return "";
        } catch (UnsatisfiedLinkError | SecurityException e) {
            return e.toString();
        }
    }

    /** The engine's settings; false when the trace file cannot be opened. Empty strings are skipped. */
    public static boolean configure(String assets, String writable, String language, long seed,
                                    double fixedStep, String trace, boolean verbose) {
        if (!assets.isEmpty()) VexelEngine.nativeSetAssetRoot(assets);
        if (!writable.isEmpty()) VexelEngine.nativeSetWritablePath(writable);
        if (!language.isEmpty()) VexelEngine.nativeSetLanguage(language);
        VexelEngine.nativeSeedRandom(seed);
        VexelEngine.nativeSetFixedStep(fixedStep);
        return trace.isEmpty() || VexelEngine.nativeOpenTrace(trace, verbose);
    }

    /** A new GL context of that size is current (first start, or after a surface loss). */
    public static void surfaceCreated(int width, int height) {
        renderer.onSurfaceCreated();
        renderer.onSurfaceChanged(width, height);
    }

    /** The current context is about to be destroyed. */
    public static void surfaceDestroyed() {
        renderer.onSurfaceDestroyed();
    }

    /** One frame; the scene is drawn only when {@code drawScene}. True when it was drawn. */
    public static boolean drawFrame(boolean drawScene) {
        return renderer.onDrawFrame(drawScene);
    }

    /** Draws the current scene without moving time (a picture is read after a skipped frame). */
    public static boolean drawNow() {
        return VexelRenderer.nativeDrawScene();
    }

    /** Game seconds played by the library's engine. */
    public static double gameTime() {
        return VexelRenderer.nativeGameTime();
    }

    public static void touchBegin(int id, float x, float y) {
        renderer.queueTouchBegin(id, x, y);
        renderer.runQueuedEvents();
    }

    public static void touchMove(int id, float x, float y) {
        renderer.queueTouchMove(id, x, y);
        renderer.runQueuedEvents();
    }

    public static void touchEnd(int id, float x, float y) {
        renderer.queueTouchEnd(id, x, y);
        renderer.runQueuedEvents();
    }

    public static void backKey() {
        renderer.queueBackKey();
        renderer.runQueuedEvents();
    }

    public static void pause() {
        renderer.queuePause();
        renderer.runQueuedEvents();
    }

    public static void resume() {
        renderer.queueResume();
        renderer.runQueuedEvents();
    }

    public static void banner(String value) {
        AndroidJNI.ScaleMyView(value);
    }

    public static void adReady() {
        AndroidJNI.isAdColonyAdAvailable();
    }

    public static void adShown() {
        AndroidJNI.AdColonyVideoShown();
    }

    public static void shareDone() {
        AndroidJNI.saveShareCallback();
    }

    public static void traceEvent(String kind, String details) {
        VexelEngine.nativeTraceEvent(kind, details);
    }

    public static long[] stats() {
        return VexelEngine.nativeStats();
    }

    // False when the trace could not be written completely.
    public static boolean finish() {
        return VexelEngine.nativeCloseTrace();
    }
}
