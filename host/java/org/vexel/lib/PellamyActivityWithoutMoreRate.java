package org.vexel.lib;

/** The activity class that plays video advertisements. */
public class PellamyActivityWithoutMoreRate {
    public static void showAdColonyVideoAd() {
        HostLog.record("org/vexel/lib/PellamyActivityWithoutMoreRate", "showAdColonyVideoAd");
    }
}
