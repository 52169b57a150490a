package com.zelq.korvel;

import java.util.ArrayList;
import java.util.List;

/**
 * Our stand-in for the game's activity on a desktop JVM: it answers the bridge's calls, records
 * them, and reports login and payment results from threads of its own, as the phone does.
 */
public class AppActivity {
    /** What getJniInstace hands out: the activity, nothing, or an object without any of its methods. */
    public static final int PRESENT = 0;
    public static final int MISSING = 1;
    public static final int BARE = 2;

    private static int mode = PRESENT;
    private static final AppActivity activity = new AppActivity();
    private static final List<String> calls = new ArrayList<>();
    private static final List<Thread> threads = new ArrayList<>();

    public static String loginAnswer = "";
    public static String payAnswer = "success";

    public static native void resumeMusic();
    public static native void pauseGame();
    public static native void closeMusic();
    public static native void openMusic();
    public static native void loginResult(String result);
    public static native void payResult(String result);

    public static Object getJniInstace() {
        if (mode == MISSING) return null;
        if (mode == BARE) return new Object();
        return activity;
    }

    public static void setMode(int value) { mode = value; }

    /** The calls so far, oldest first; the list starts again empty. */
    public static synchronized String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    private static synchronized void record(String call) { calls.add(call); }

    /** Runs one native on a new thread, as the activity's own threads call them. */
    public static synchronized void fire(final String kind, final String text) {
        Thread thread = new Thread(() -> {
            switch (kind) {
                case "resumeMusic": resumeMusic(); break;
                case "pauseGame": pauseGame(); break;
                case "closeMusic": closeMusic(); break;
                case "openMusic": openMusic(); break;
                case "loginResult": loginResult(text); break;
                case "payResult": payResult(text); break;
                default: throw new IllegalArgumentException(kind);
            }
        }, "activity-" + kind);
        threads.add(thread);
        thread.start();
    }

    /** Waits for every thread started by fire and by the login and payment calls. */
    public static void awaitThreads() throws InterruptedException {
        while (true) {
            Thread next;
            synchronized (AppActivity.class) {
                if (threads.isEmpty()) return;
                next = threads.remove(0);
            }
            next.join();
        }
    }

    public String getImei() { record("getImei"); return "864000000000042"; }
    public String getImsi() { record("getImsi"); return "460009876543210"; }
    public String getPhoneModel() { record("getPhoneModel"); return "Pixel 测试"; }
    public String isNeedMoreGame() { record("isNeedMoreGame"); return "3"; }
    public String doShare() { record("doShare"); return "shared"; }
    public String getNothing() { record("getNothing"); return null; }
    public String getTrouble() { record("getTrouble"); throw new IllegalStateException("no answer"); }

    public String doLogin() {
        record("doLogin");
        fire("loginResult", loginAnswer);
        return "login started";
    }

    public void exitGame() { record("exitGame"); }
    public void moreGame() { record("moreGame"); }
    public void doVibrate(int milliseconds) { record("doVibrate " + milliseconds); }

    public void payMoneyAsyn(int index, int price, int amount, String name, String description, String code) {
        record("payMoneyAsyn " + index + " " + price + " " + amount + " " + name + " " + description + " " + code);
        fire("payResult", payAnswer);
    }

    public void payMoneyAsyn(String code) {
        record("payMoneyAsyn " + code);
        fire("payResult", payAnswer);
    }
}
