package org.vexel.lib;

import java.util.concurrent.ConcurrentLinkedQueue;

/**
 * The host's renderer: it owns the drawing thread of the native library. The thread that calls
 * {@link #onSurfaceCreated} and {@link #onDrawFrame} is the drawing thread; every other native
 * call (touches, back key, pause, resume) may be queued from any thread with the queue methods
 * and runs on the drawing thread at the start of the next frame, in the order queued.
 *
 * Natives: nativeInit is the game's start hook; the others belong to the engine.
 */
public class VexelRenderer {
    /** Start hook: the drawing surface exists (first time, or recreated), size in pixels. */
    public static native void nativeInit(int width, int height);

    /** One frame. */
    public static native void nativeRender();

    /** Touches in view coordinates of the surface (pixels, origin top left). */
    public static native void nativeTouchesBegin(int id, float x, float y);

    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);

    public static native void nativeTouchesEnd(int id, float x, float y);

    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);

    /** The back key; true when the native side handled it. */
    public static native boolean nativeKeyBack();

    public static native void nativeOnPause();

    public static native void nativeOnResume();

    private final ConcurrentLinkedQueue<Runnable> events = new ConcurrentLinkedQueue<>();

    public void onSurfaceCreated(int width, int height) {
        nativeInit(width, height);
    }

    /** Runs the queued events, then one frame. */
    public void onDrawFrame() {
        runQueuedEvents();
        nativeRender();
    }

    public void runQueuedEvents() {
        Runnable r;
        while ((r = events.poll()) != null) {
            r.run();
        }
    }

    public void queueEvent(Runnable r) {
        events.add(r);
    }

    public void queueTouchBegin(int id, float x, float y) {
        queueEvent(() -> nativeTouchesBegin(id, x, y));
    }

    public void queueTouchMove(int id, float x, float y) {
        queueEvent(() -> nativeTouchesMove(new int[] {id}, new float[] {x}, new float[] {y}));
    }

    public void queueTouchEnd(int id, float x, float y) {
        queueEvent(() -> nativeTouchesEnd(id, x, y));
    }

    public void queueBackKey() {
        queueEvent(() -> nativeKeyBack());
    }

    public void queuePause() {
        queueEvent(() -> nativeOnPause());
    }

    public void queueResume() {
        queueEvent(() -> nativeOnResume());
    }
}
