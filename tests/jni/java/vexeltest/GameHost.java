package vexeltest;

import com.tallowmere.vexel.jni.AndroidJNI;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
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

    private static boolean hostSaw(String entry) {
        return HostLog.countOf(entry) > 0;
    }

    /** Waits (bounded) until the drawing thread has rendered {@code n} more frames. */
    private static void waitFrames(long n) throws InterruptedException {
        long target = frames + n;
        long deadline = System.nanoTime() + 60_000_000_000L;
        while (frames < target && System.nanoTime() < deadline) Thread.sleep(1);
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
        Path storeFile = Paths.get(args[1], "velmora", "UserDefault.store");
        Files.deleteIfExists(storeFile);
        System.load(args[0]);

        Thread draw = new Thread(() -> {
            renderer.onSurfaceCreated();
            renderer.onSurfaceChanged(768, 1024);
            while (!stop.get()) {
                renderer.onDrawFrame();
                frames++;
            }
        }, "draw");
        draw.start();

        // Launch: the language goes to the host once, the splash hides the promotion button,
        // and the main screen asks for its home-screen popup after it starts.
        long deadline = System.nanoTime() + 60_000_000_000L;
        while (!hostSaw("com/norvane/velmora/velmora.mainScreenTrue()") && System.nanoTime() < deadline) {
            Thread.sleep(5);
        }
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
        java.util.concurrent.CountDownLatch settled = new java.util.concurrent.CountDownLatch(1);
        renderer.queueEvent(() -> {
            VexelEngine.nativeSetAssetRoot(null);
            VexelEngine.nativeSetWritablePath("");
            VexelEngine.nativeSetLanguage(null);
            VexelEngine.nativeTraceEvent(null, "x");
            traceOpened[0] = VexelEngine.nativeOpenTrace(null, false);
            traceOpened[1] = VexelEngine.nativeOpenTrace("", true);
            traceOpened[2] = VexelEngine.nativeOpenTrace(args[1] + "/no-such-folder/trace.txt", false);
            stats[0] = VexelEngine.nativeStats();
            settled.countDown();
        });
        check(settled.await(60, java.util.concurrent.TimeUnit.SECONDS), "settings natives ran on the drawing thread");
        check(!traceOpened[0] && !traceOpened[1] && !traceOpened[2], "trace paths that cannot be written are refused");
        check(stats[0] != null && stats[0].length == 5 && stats[0][0] > 0 && stats[0][1] > 0,
              "stats: nodes and textures of the running scene");
        waitFrames(5);
        check(store(storeFile).contains("isAdColonyAdAvailable 0\n"), "the store is still where it was");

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
