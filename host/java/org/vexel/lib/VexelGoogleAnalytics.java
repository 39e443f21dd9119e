package org.vexel.lib;

/** The analytics tracker the native tracker functions forward to. */
public class VexelGoogleAnalytics {
    private static final String PATH = "org/vexel/lib/VexelGoogleAnalytics";

    public static void setTrackUncaughtExceptions(boolean on) {
        HostLog.record(PATH, "setTrackUncaughtExceptions", on);
    }

    public static void setDispatchInterval(int seconds) {
        HostLog.record(PATH, "setDispatchInterval", seconds);
    }

    public static void setTrackerWithTrackingId(String trackingId) {
        HostLog.record(PATH, "setTrackerWithTrackingId", trackingId);
    }

    public static void sendScreen(String screenName) {
        HostLog.record(PATH, "sendScreen", screenName);
    }

    public static void sendEvent(String category, String action, String label, int value) {
        HostLog.record(PATH, "sendEvent", category, action, label, value);
    }

    public static void setCustomDimension(int index, String value) {
        HostLog.record(PATH, "setCustomDimension", index, value);
    }
}
