package org.vexel.lib;

import java.util.ArrayDeque;
import java.util.HashSet;
import java.util.Set;

/**
 * Record of every call the native library made into the host classes, for tests and for the
 * desktop runner. Each entry reads "CLASS.METHOD(ARGS)" with the class path in slash form and
 * the arguments as given, separated by ",", e.g. "com/norvane/velmora/velmora.call_multilang(54)".
 *
 * Only the newest {@link #CAPACITY} entries are kept (a long desktop run must not grow without
 * bound); {@link #dropped} counts the ones let go.
 *
 * A method name passed to {@link #failOn} makes every later call of that method throw a
 * {@link HostFailure} after it has been recorded (to exercise the native side's exception
 * handling). Set the system property "velmora.host.echo" to print each entry to stderr.
 */
public final class HostLog {
    /** Thrown by a host method that a test told to fail. */
    public static final class HostFailure extends RuntimeException {
        private static final long serialVersionUID = 1L;

        HostFailure(String message) {
            super(message);
        }
    }

    public static final int CAPACITY = 100_000;
    private static final ArrayDeque<String> entries = new ArrayDeque<>();
    private static long dropped = 0;
    private static final Set<String> failing = new HashSet<>();
    private static final boolean echo = Boolean.getBoolean("velmora.host.echo");

    private HostLog() {}

    /** Records one call; throws when the method was told to fail. */
    public static void record(String classPath, String method, Object... args) {
        StringBuilder sb = new StringBuilder(classPath).append('.').append(method).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) sb.append(',');
            sb.append(args[i]);
        }
        String entry = sb.append(')').toString();
        boolean fail;
        synchronized (HostLog.class) {
            if (entries.size() == CAPACITY) {
                entries.removeFirst();
                dropped++;
            }
            entries.addLast(entry);
            fail = failing.contains(method);
        }
        if (echo) System.err.println("host: " + entry);
        if (fail) throw new HostFailure("host method " + method + " failed on purpose");
    }

    public static synchronized String[] entries() {
        return entries.toArray(new String[0]);
    }

    public static synchronized int count() {
        return entries.size();
    }

    /** The newest entry, or "" when there is none. */
    public static synchronized String last() {
        return entries.isEmpty() ? "" : entries.peekLast();
    }

    /** How many recorded entries are exactly {@code entry}. */
    public static synchronized int countOf(String entry) {
        int n = 0;
        for (String e : entries) {
            if (e.equals(entry)) n++;
        }
        return n;
    }

    /** Entries let go because the log was full. */
    public static synchronized long dropped() {
        return dropped;
    }

    public static synchronized void clear() {
        entries.clear();
        dropped = 0;
        failing.clear();
    }

    public static synchronized void failOn(String method) {
        failing.add(method);
    }
}
