package vexelhidden;

/** Only reachable through a class loader of its own (not on the class path of the tests). */
public final class Hidden {
    private Hidden() {}

    public static int answer() {
        return 42;
    }
}
