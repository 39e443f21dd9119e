package org.vexel.lib;

/** The engine's GL view: the multi-touch switch. */
public class VexelGLSurfaceView {
    private static final String PATH = "org/vexel/lib/VexelGLSurfaceView";
    private static volatile boolean multiTouch = true;

    public static void multitouchon() {
        HostLog.record(PATH, "multitouchon");
        multiTouch = true;
    }

    public static void multitouchoff() {
        HostLog.record(PATH, "multitouchoff");
        multiTouch = false;
    }

    public static boolean isMultiTouch() {
        return multiTouch;
    }
}
