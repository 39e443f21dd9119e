package org.vexel.lib;

/** The engine's activity: the full-screen (interstitial) advertisement. */
public class VexelActivity {
    public static void showInterstitialAd() {
        HostLog.record("org/vexel/lib/VexelActivity", "showInterstitialAd");
    }
}
