package org.vexel.lib;

import java.util.concurrent.ConcurrentLinkedQueue;

/**
 * The host's renderer: it owns the drawing thread of the native library and the lifecycle of
 * its GL surface, the way a GL surface view's renderer does. The thread that calls
 * {@link #onSurfaceCreated}, {@link #onSurfaceChanged} and {@link #onDrawFrame} is the drawing
 * thread, with the surface's GL context current; every other native call (touches, back key,
 * pause, resume) may be queued from any thread with the queue methods and runs on the drawing
 * thread at the start of the next frame (or at {@link #runQueuedEvents}), in the order queued.
 *
 * Surface lifecycle: onSurfaceCreated() when a new context is current, onSurfaceChanged(w, h)
 * with its size (the first call after onSurfaceCreated hands the surface to the engine and runs
 * the start hook), onSurfaceDestroyed() before the host destroys the context if it can.
 *
 * Natives: nativeInit is the game's start hook; the others belong to the engine.
 */
public class VexelRenderer {
    /** Start hook: the drawing surface exists (first time, or recreated), size in pixels. */
    public static native void nativeInit(int width, int height);

    /** The engine adopts the current GL context (first time) or restores its GL objects. */
    public static native void nativeSurfaceCreated(int width, int height);

    /** The current GL context is about to go: render textures keep their pictures. */
    public static native void nativeSurfaceDestroyed();

    /** One frame. */
    public static native void nativeRender();

    /**
     * Whether the next frames draw the scene (default true). Off, a frame still runs the clock,
     * the scheduler, actions and render textures; only the picture on the surface is not
     * redrawn (a host that reads no picture of that frame saves the drawing).
     */
    public static native void nativeSetDrawScene(boolean on);

    /** Whether the last frame drew the scene onto the surface. */
    public static native boolean nativeLastFrameDrewScene();

    /** Draws the current scene onto the surface without moving time; false when it cannot. */
    public static native boolean nativeDrawScene();

    /** Game seconds the engine's clock has run. */
    public static native double nativeGameTime();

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

    private boolean freshSurface = false;
    private int width = 0;
    private int height = 0;

    /** A new GL context is current on this thread (the first one, or one after a loss). */
    public void onSurfaceCreated() {
        freshSurface = true;
    }

    /**
     * The surface's size in pixels. The first call after {@link #onSurfaceCreated} hands the
     * surface to the engine, then calls the start hook; a later one with another size only
     * records it (the engine keeps the size it started with).
     */
    public void onSurfaceChanged(int width, int height) {
        if (freshSurface) {
            freshSurface = false;
            nativeSurfaceCreated(width, height);
            nativeInit(width, height);
        }
        this.width = width;
        this.height = height;
    }

    /** Call on the drawing thread before the host destroys the GL context, while it is current. */
    public void onSurfaceDestroyed() {
        nativeSurfaceDestroyed();
    }

    public int surfaceWidth() {
        return width;
    }

    public int surfaceHeight() {
        return height;
    }

    /** Runs the queued events, then one frame. */
    public void onDrawFrame() {
        runQueuedEvents();
        nativeRender();
    }

    /**
     * Runs the queued events, then one frame that draws the scene only when {@code drawScene}.
     * Returns whether the scene was drawn (the host then presents the surface).
     */
    public boolean onDrawFrame(boolean drawScene) {
        runQueuedEvents();
        nativeSetDrawScene(drawScene);
        nativeRender();
        return nativeLastFrameDrewScene();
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

    public void queueTouchCancel(int id, float x, float y) {
        queueEvent(() -> nativeTouchesCancel(new int[] {id}, new float[] {x}, new float[] {y}));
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
