package vexeltest;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import org.vexel.lib.HostLog;
import org.vexel.lib.VexelRenderer;

/**
 * Java side of the bridge: loads the probe library with System.load, starts a drawing thread
 * that renders frames through the engine's host natives, and lets 8 Java threads call into the
 * library at the same time: posts that come back as Java calls on the drawing thread, direct
 * calls back into Java from the caller's own thread, and queued touches, back keys and
 * pause/resume. Everything must be delivered exactly once, in order per thread, and by the
 * first frame that starts after it was queued (unless the app is paused: then posts wait for
 * the resume, while input is still delivered). No check waits on the wall clock.
 *
 * Usage: BridgeStress LIBRARY [CALLS_PER_THREAD]. Exit code 0 when all checks hold.
 */
public final class BridgeStress {
    private static int failures = 0;

    private static void check(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.err.println("FAILED: " + what);
        } else {
            System.out.println("ok: " + what);
        }
    }

    public static void main(String[] args) throws Exception {
        System.load(args[0]);
        final int calls = args.length > 1 ? Integer.parseInt(args[1]) : 20000;
        final int threads = 8;
        final VexelRenderer renderer = new VexelRenderer();
        final CountDownLatch surface = new CountDownLatch(1);
        final Thread[] workers = new Thread[threads];
        final long[] directFailures = new long[threads];
        final List<Throwable> errors = new ArrayList<>();

        // The drawing thread renders until every worker has finished queuing, then one frame
        // more: that frame runs every event still queued (the last lifecycle event of each
        // worker is a resume, so the app runs again) and then every post made before it. What
        // the bridge promises is checked after it, with no deadline and no second chance.
        final CountDownLatch workersFinished = new CountDownLatch(threads);
        final long[] framesBeforeLast = new long[1];
        Thread draw = new Thread(() -> {
            renderer.onSurfaceCreated();
            renderer.onSurfaceChanged(768, 1024);
            surface.countDown();
            while (workersFinished.getCount() > 0) {
                renderer.onDrawFrame();
            }
            framesBeforeLast[0] = Probe.frames();
            renderer.onDrawFrame();
        }, "draw");

        for (int t = 0; t < threads; t++) {
            final int id = t;
            workers[t] = new Thread(() -> {
                try {
                    surface.await();
                    for (int i = 0; i < calls; i++) {
                        Probe.post(id, i);
                        if (i % 100 == 0) {
                            if (!Probe.callDirect("w" + id)) directFailures[id]++;
                            renderer.queueTouchBegin(id, 10 * id, 20);
                            renderer.queueTouchMove(id, 10 * id + 1, 21);
                            renderer.queueTouchEnd(id, 10 * id + 2, 22);
                        }
                        if (i % 1000 == 0) renderer.queueBackKey();
                        if (i % 5000 == 0) {
                            renderer.queuePause();
                            renderer.queueResume();
                        }
                    }
                } catch (Throwable e) {
                    synchronized (errors) {
                        errors.add(e);
                    }
                } finally {
                    workersFinished.countDown();
                }
            }, "worker-" + t);
        }
        draw.start();
        for (Thread w : workers) w.start();
        for (Thread w : workers) w.join();
        draw.join();

        final int perThreadTouches = (calls + 99) / 100;
        final int backs = threads * ((calls + 999) / 1000);
        final int lifecycle = threads * ((calls + 4999) / 5000);
        check(errors.isEmpty(), "no worker threw " + errors);
        check(Probe.deliveredCount == (long) threads * calls,
              "posts delivered: " + Probe.deliveredCount + " of " + (long) threads * calls);
        int outOfOrder = 0;
        boolean allSeen = true;
        for (int t = 0; t < threads; t++) {
            outOfOrder += Probe.outOfOrder.get(t);
            allSeen &= Probe.nextExpected.get(t) == calls;
        }
        check(outOfOrder == 0, "in order per thread (" + outOfOrder + " out of order)");
        check(allSeen, "every thread's last post arrived");
        check(Probe.wrongThread == 0, "every delivery on the drawing thread (" + Probe.wrongThread + " elsewhere)");
        long direct = 0;
        for (int t = 0; t < threads; t++) {
            direct += HostLog.countOf("com/norvane/velmora/velmora.call_multilang(w" + t + ")");
            check(directFailures[t] == 0, "direct calls of worker " + t + " all made");
        }
        check(direct == (long) threads * perThreadTouches, "direct calls recorded: " + direct);
        check(Probe.touchesBegan() == threads * perThreadTouches, "touches began " + Probe.touchesBegan());
        check(Probe.touchesMoved() == threads * perThreadTouches, "touches moved " + Probe.touchesMoved());
        check(Probe.touchesEnded() == threads * perThreadTouches, "touches ended " + Probe.touchesEnded());
        check(Probe.backKeys() == backs, "back keys " + Probe.backKeys() + " of " + backs);
        check(Probe.pauses() == lifecycle && Probe.resumes() == lifecycle,
              "pause/resume " + Probe.pauses() + "/" + Probe.resumes() + " of " + lifecycle);
        check(Probe.frames() == framesBeforeLast[0] + 1, "the last frame ran (the app was not left paused)");

        // While paused: touches and the back key still reach the layers, posts wait for the
        // first frame after the resume and then arrive in order; nothing is dropped.
        final int beganBefore = Probe.touchesBegan(), backBefore = Probe.backKeys();
        final long deliveredBefore = Probe.deliveredCount, framesBefore = Probe.frames();
        renderer.queuePause();
        renderer.onDrawFrame();
        for (int i = 0; i < 10; i++) Probe.post(0, calls + i);
        renderer.queueTouchBegin(0, 5, 5);
        renderer.queueTouchEnd(0, 5, 5);
        renderer.queueBackKey();
        renderer.onDrawFrame();
        check(Probe.frames() == framesBefore && Probe.deliveredCount == deliveredBefore,
              "paused: no frame ran, posts held");
        check(Probe.touchesBegan() == beganBefore + 1 && Probe.backKeys() == backBefore + 1,
              "paused: touches and the back key delivered");
        renderer.queueResume();
        renderer.onDrawFrame();
        check(Probe.deliveredCount == deliveredBefore + 10 && Probe.nextExpected.get(0) == calls + 10
                  && Probe.outOfOrder.get(0) == 0,
              "resumed: the held posts delivered once, in order");

        // Garbage from the host: null and mismatched touch arrays are ignored, not dispatched.
        int movedBefore = Probe.touchesMoved();
        renderer.queueEvent(() -> VexelRenderer.nativeTouchesMove(null, null, null));
        renderer.queueEvent(() -> VexelRenderer.nativeTouchesMove(new int[] {1, 2}, new float[] {1}, new float[] {1, 2}));
        renderer.queueEvent(() -> VexelRenderer.nativeTouchesCancel(new int[] {1}, null, new float[] {1}));
        renderer.queueEvent(() -> VexelRenderer.nativeTouchesMove(new int[0], new float[0], new float[0]));
        renderer.onDrawFrame();
        check(Probe.touchesMoved() == movedBefore, "malformed touch arrays ignored");
        System.out.println(failures == 0 ? "PASS" : "FAIL (" + failures + ")");
        System.exit(failures == 0 ? 0 : 1);
    }
}
