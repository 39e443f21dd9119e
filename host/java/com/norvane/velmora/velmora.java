package com.norvane.velmora;

import org.vexel.lib.HostLog;

/**
 * The host activity as the native library sees it: the house-promotion button, the home-screen
 * state, the banner and the language of the promotion texts. On a desktop host it only records
 * the requests (see {@link HostLog}).
 */
public class velmora {
    private static final String PATH = "com/norvane/velmora/velmora";
    private static final velmora instance = new velmora();

    public static velmora getInstance() {
        HostLog.record(PATH, "getInstance");
        return instance;
    }

    public static velmora showMore() {
        HostLog.record(PATH, "showMore");
        return instance;
    }

    public static velmora hideMore() {
        HostLog.record(PATH, "hideMore");
        return instance;
    }

    public static velmora mainScreenTrue() {
        HostLog.record(PATH, "mainScreenTrue");
        return instance;
    }

    public static velmora mainScreenFalse() {
        HostLog.record(PATH, "mainScreenFalse");
        return instance;
    }

    /** The game's language id, as decimal text. */
    public static void call_multilang(String languageId) {
        HostLog.record(PATH, "call_multilang", languageId);
    }

    /** The object that shows and hides the banner. */
    public static velmora getAd() {
        HostLog.record(PATH, "getAd");
        return instance;
    }

    public void adshow() {
        HostLog.record(PATH, "adshow");
    }

    public void adhide() {
        HostLog.record(PATH, "adhide");
    }
}
