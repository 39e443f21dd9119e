package vexeltest;

import com.tallowmere.vexel.jni.AndroidJNI;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.Semaphore;
import java.util.concurrent.atomic.AtomicBoolean;
import org.vexel.lib.HostLog;
import org.vexel.lib.VexelEngine;
import org.vexel.lib.VexelRenderer;

/**
 * The game's library in a real JVM, driven the way an Android host drives it: System.load, the
 * start hook on a drawing thread that then renders frames, and the four AndroidJNI callbacks
 * from 8 other Java threads at the same time. Checks what the game sends back to Java and what
 * the callbacks leave in the key-value store.
 *
 * Usage: GameHost LIBRARY DATA_DIR (the host gives the library DATA_DIR/velmora as its writable
 * folder: the store file is DATA_DIR/velmora/UserDefault.store). Exit code 0 when all checks hold.
 */
public final class GameHost {
    private static int failures = 0;

    private static void check(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.err.println("FAILED: " + what);
        } else {
            System.out.println("ok: " + what);
        }
    }

    private static final VexelRenderer renderer = new VexelRenderer();
    private static final AtomicBoolean stop = new AtomicBoolean(false);
    private static volatile long frames = 0;
    // One permit per frame the drawing thread finished.
    private static final Semaphore frameDone = new Semaphore(0);

    private static boolean hostSaw(String entry) {
        return HostLog.countOf(entry) > 0;
    }

    /**
     * Waits until the drawing thread has finished {@code n} frames that started after this call:
     * whatever was posted to it before the call has then been delivered. The game runs on a
     * fixed clock, so this is game time; no wall-clock deadline (ctest's timeout ends a hang).
     */
    private static void waitFrames(int n) throws InterruptedException {
        frameDone.drainPermits();
        frameDone.acquire(n + 1);  // the frame running now may have started before the call
    }

    /** Runs {@code r} on the drawing thread between two frames and waits until it has run. */
    private static void onDrawThread(Runnable r) throws InterruptedException {
        CountDownLatch ran = new CountDownLatch(1);
        renderer.queueEvent(() -> {
            try {
                r.run();
            } finally {
                ran.countDown();
            }
        });
        ran.await();
    }

    private static String store(Path file) throws Exception {
        return Files.exists(file) ? new String(Files.readAllBytes(file), StandardCharsets.UTF_8) : "";
    }

    private static void callbacksFromThreads(int threads, Runnable body) throws Exception {
        List<Thread> list = new ArrayList<>();
        List<Throwable> errors = new ArrayList<>();
        for (int t = 0; t < threads; t++) {
            Thread th = new Thread(() -> {
                try {
                    body.run();
                } catch (Throwable e) {
                    synchronized (errors) {
                        errors.add(e);
                    }
                }
            }, "host-callback-" + t);
            list.add(th);
            th.start();
        }
        for (Thread th : list) th.join();
        check(errors.isEmpty(), "callbacks threw nothing " + errors);
    }

    public static void main(String[] args) throws Exception {
        // The host tells the library where its files go, as an Android host passes its files folder.
        System.load(args[0]);
        VexelEngine.nativeSetWritablePath(Paths.get(args[1], "velmora").toString());
        // Frames of a fixed 1/60 s: the launch takes the same number of frames on any machine.
        VexelEngine.nativeSetFixedStep(1.0 / 60.0);
        Path storeFile = Paths.get(args[1], "velmora", "UserDefault.store");
        Files.deleteIfExists(storeFile);
        System.load(args[0]);

        Thread draw = new Thread(() -> {
            renderer.onSurfaceCreated();
            renderer.onSurfaceChanged(768, 1024);
            while (!stop.get()) {
                renderer.onDrawFrame();
                frames++;
                frameDone.release();
            }
        }, "draw");
        draw.start();

        // Launch: the language goes to the host once, the splash hides the promotion button,
        // and the main screen asks for its home-screen popup after it starts.
        // Within 20 game seconds.
        for (int i = 0; i < 1200 && !hostSaw("com/norvane/velmora/velmora.mainScreenTrue()"); i++) waitFrames(1);
        int languageCalls = 0;
        boolean languageIsDecimal = false;
        for (String e : HostLog.entries()) {
            if (e.startsWith("com/norvane/velmora/velmora.call_multilang(")) {
                languageCalls++;
                String id = e.substring(e.indexOf('(') + 1, e.length() - 1);
                languageIsDecimal = id.matches("0|[1-9][0-9]*");
            }
        }
        check(languageCalls == 1 && languageIsDecimal, "language reported once as decimal text");
        check(hostSaw("com/norvane/velmora/velmora.hideMore()"), "promotion button hidden at start");
        check(hostSaw("com/norvane/velmora/velmora.mainScreenTrue()"), "main screen asked for its popup");

        // The four callbacks from 8 threads while frames render.
        final int perThread = 50;
        callbacksFromThreads(8, () -> {
            for (int i = 0; i < perThread; i++) {
                AndroidJNI.ScaleMyView(i % 2 == 0 ? "89" : "-91");
                AndroidJNI.isAdColonyAdAvailable();
                AndroidJNI.saveShareCallback();
                AndroidJNI.ScaleMyView("99");
            }
        });
        waitFrames(30);
        check(store(storeFile).contains("isAdColonyAdAvailable 1\n"),
              "video ad availability stored as true:\n" + store(storeFile));

        callbacksFromThreads(8, () -> {
            for (int i = 0; i < perThread; i++) AndroidJNI.AdColonyVideoShown();
        });
        waitFrames(30);
        check(store(storeFile).contains("isAdColonyAdAvailable 0\n"),
              "video ad shown stored as false:\n" + store(storeFile));

        // The engine's settings natives on the drawing thread: garbage from the host is refused
        // and changes nothing; the stats come back as five figures.
        final long[][] stats = new long[1][];
        final boolean[] traceOpened = new boolean[3];
        onDrawThread(() -> {
            VexelEngine.nativeSetAssetRoot(null);
            VexelEngine.nativeSetWritablePath("");
            VexelEngine.nativeSetLanguage(null);
            VexelEngine.nativeTraceEvent(null, "x");
            traceOpened[0] = VexelEngine.nativeOpenTrace(null, false);
            traceOpened[1] = VexelEngine.nativeOpenTrace("", true);
            traceOpened[2] = VexelEngine.nativeOpenTrace(args[1] + "/no-such-folder/trace.txt", false);
            stats[0] = VexelEngine.nativeStats();
        });
        check(!traceOpened[0] && !traceOpened[1] && !traceOpened[2], "trace paths that cannot be written are refused");
        check(stats[0] != null && stats[0].length == 5 && stats[0][0] > 0 && stats[0][1] > 0,
              "stats: nodes and textures of the running scene");
        waitFrames(5);
        check(store(storeFile).contains("isAdColonyAdAvailable 0\n"), "the store is still where it was");

        // The draw switch and the game clock (this host has no GL context, so nothing is ever
        // drawn: the natives must say so rather than claim a picture). Game time moves by the
        // fixed step per frame, whether the frame draws or not, and not at all for a draw alone.
        final boolean[] drew = new boolean[3];
        final double[] clock = new double[4];
        onDrawThread(() -> {
            clock[0] = VexelRenderer.nativeGameTime();
            VexelRenderer.nativeSetDrawScene(false);
            VexelRenderer.nativeRender();
            drew[0] = VexelRenderer.nativeLastFrameDrewScene();
            clock[1] = VexelRenderer.nativeGameTime();
            drew[1] = VexelRenderer.nativeDrawScene();
            clock[2] = VexelRenderer.nativeGameTime();
            drew[2] = renderer.onDrawFrame(true);
            clock[3] = VexelRenderer.nativeGameTime();
        });
        check(!drew[0] && !drew[1] && !drew[2], "without a surface no frame claims to have drawn");
        final double step = 1.0 / 60.0;
        check(Math.abs(clock[1] - clock[0] - step) < 1e-9 && clock[2] == clock[1]
                  && Math.abs(clock[3] - clock[2] - step) < 1e-9,
              "game time: one step per frame, none for a draw alone (" + clock[0] + ", " + clock[1] + ", "
                  + clock[2] + ", " + clock[3] + ")");

        // Background and foreground through the engine's natives, then more frames.
        renderer.queuePause();
        renderer.queueResume();
        renderer.queueBackKey();
        waitFrames(30);
        stop.set(true);
        draw.join();
        check(frames > 0, "frames rendered: " + frames);
        System.out.println(failures == 0 ? "PASS" : "FAIL (" + failures + ")");
        System.exit(failures == 0 ? 0 : 1);
    }
}
