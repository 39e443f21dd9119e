package com.tallowmere.vexel.jni;

import org.vexel.lib.HostLog;

/**
 * Bridge class for saving and sharing pictures, and the four callbacks into the native library
 * (banner space, video advertisement ready and shown, share finished). The callbacks may be
 * called from any Java thread.
 */
public class AndroidJNI {
    private static final String PATH = "com/tallowmere/vexel/jni/AndroidJNI";

    /** Opens the share sheet for the picture file of that name in the writable folder. */
    public static void SaveImageAndroidJNI(String fileName) {
        HostLog.record(PATH, "SaveImageAndroidJNI", fileName);
    }

    public static void SaveImageToGallery(String path) {
        HostLog.record(PATH, "SaveImageToGallery", path);
    }

    /** Banner space: the percentage of the screen height the game may use, less one. */
    public static native void ScaleMyView(String value);

    public static native void isAdColonyAdAvailable();

    public static native void AdColonyVideoShown();

    public static native void saveShareCallback();
}
