"""A terminal for the tests to type at: tmux, with a server of its own.

Screen runs one command in a tmux window, types at it and reads what it
shows.  type_slips() types the dialogue that a person who slips types: an
empty line, a misspelt data file name, then the right one in quotes, a
wrong UT answer, then a full-width one, a word for the y axis, then
full-width digits, and the x axis.  Every step waits for the text it needs
on the screen before it types.

Every wait, and every tmux command, has TIMEOUT seconds, however loaded the
machine: a wait captures the screen again until its text is there or its
time is up, a capture that failed included.  What tmux says on its standard
error goes into the failure's message, not the test log.

A Unix socket's path may have at most 107 bytes, which a clone in a deep
folder passes in its own build folder: each screen's socket lies in a short
folder of its own under /tmp (or $XDG_RUNTIME_DIR), removed when the screen
closes.  A server also ends when the test process ends early: at its exit
or on an uncaught exception, on SIGTERM, SIGINT or SIGHUP (each open screen
is closed and the signal then does what it did before), and after a SIGKILL
(which ctest's time limit sends) through a watcher beside each server that
ends it once the test process is gone.  The window is WIDTH columns wide, so
that no line a test looks for is wrapped, not even a path of a clone 200
characters deep: Wine's console breaks a long line itself, which no joining
of tmux's wrapped lines mends.
"""

import atexit
import os
import shutil
import signal
import subprocess
import tempfile
import time

TIMEOUT = 120  # seconds for one screen to appear, or one tmux command to end
WIDTH = 400
HEIGHT = 40

DATA_PROMPT = "data file name = "
UT_PROMPT = "UTに変換しますか (y/n) "


class Screen:
    """A tmux server of its own with one window that runs `command`."""

    def __init__(self, folder, command, environment):
        self.environment = environment
        # A socket of its own for each screen: a server just told to end may
        # still hold the last one.
        self.sockets = tempfile.mkdtemp(prefix="nightplot-tmux-", dir=short_folder())
        self.socket = os.path.join(self.sockets, "socket")
        open_screens.append(self)
        end_screens_on_signals()
        try:
            watch_test_process(self.socket, self.sockets, environment)
            config = os.path.join(folder, "tmux.conf")
            with open(config, "w") as f:
                f.write("set -g history-limit 10000\nset -g remain-on-exit on\n")
            self.tmux("-f", config, "new-session", "-d", "-x", str(WIDTH), "-y", str(HEIGHT),
                      "-c", folder, *command)
        except BaseException:
            self.close()
            raise

    def tmux(self, *arguments):
        """What the tmux command prints; fails when it fails or takes TIMEOUT."""
        command = ["tmux", "-u", "-S", self.socket] + list(arguments)
        try:
            done = subprocess.run(command, env=self.environment, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise AssertionError("%s took more than %d s" % (command, TIMEOUT)) from None
        if done.returncode != 0:
            raise AssertionError("%s failed with status %d: %s" %
                                 (command, done.returncode,
                                  done.stderr.decode("utf-8", "replace").strip()))
        return done.stdout.decode("utf-8", "replace")

    def text(self):
        """Every line of the window, its history included, trailing blanks cut."""
        return [line.rstrip() for line in self.tmux("capture-pane", "-p", "-J", "-S", "-").split("\n")]

    def wait_until(self, done, what):
        """The screen's lines once `done` holds for them.  A capture that fails
        is tried again; after TIMEOUT the wait fails, naming `what` and
        showing the last screen (or why no capture worked)."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                lines = self.text()
                last = "the screen:\n" + "\n".join(lines)
                if done(lines):
                    return lines
            except AssertionError as failure:
                last = "no screen: %s" % failure
            if time.monotonic() > deadline:
                raise AssertionError("%s never appeared; %s" % (what, last))
            time.sleep(0.05)

    def wait_for(self, wanted):
        """The screen once some line holds `wanted`; fails after TIMEOUT."""
        return self.wait_until(lambda lines: any(wanted in line for line in lines), repr(wanted))

    def type(self, text):
        if text:
            self.tmux("send-keys", "-t", "0", "-l", text)
        self.tmux("send-keys", "-t", "0", "Enter")

    def count(self, wanted):
        """How many lines of the screen hold `wanted`."""
        return sum(wanted in line for line in self.text())

    def wait_for_count(self, wanted, count):
        """The screen once `count` lines hold `wanted`; fails after TIMEOUT."""
        return self.wait_until(lambda lines: sum(wanted in line for line in lines) >= count,
                               "%r %d times" % (wanted, count))

    def close(self):
        """Ends the server and removes its socket's folder; a second call
        does nothing."""
        if self.sockets is None:
            return
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], env=self.environment,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT)
        shutil.rmtree(self.sockets, ignore_errors=True)
        self.sockets = None
        if self in open_screens:  # a signal's handler may have closed it meanwhile
            open_screens.remove(self)


open_screens = []  # the screens not yet closed, closed when the process ends
ENDING_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
DEFAULT_HANDLERS = (signal.SIG_DFL, signal.default_int_handler)
earlier_handlers = {}  # each caught signal's handler before end_on_signal


def close_open_screens():
    for screen in list(open_screens):
        screen.close()


atexit.register(close_open_screens)


def end_on_signal(number, frame):
    """Closes every open screen, then lets the signal do what it did before
    it was caught: end the process by it, or raise KeyboardInterrupt."""
    close_open_screens()
    signal.signal(number, earlier_handlers[number])
    signal.raise_signal(number)


def end_screens_on_signals():
    """Catches each ending signal that nothing else in the process has taken
    over, so that no tmux server outlives a test killed by one."""
    for number in ENDING_SIGNALS:
        handler = signal.getsignal(number)
        if handler in DEFAULT_HANDLERS:
            earlier_handlers[number] = handler
            signal.signal(number, end_on_signal)


def watch_test_process(socket, sockets, environment):
    """Starts a watcher that ends the server at `socket` and removes its
    folder `sockets` once this process is gone, as after a SIGKILL, which
    nothing can catch.  ctest's time limit kills the test's descendants as
    well: the watcher leaves them at once (its first shell ends), and it
    ends by itself within a second of Screen.close() removing the folder."""
    script = ('(while [ -d "$2" ] && kill -0 "$0" 2>/dev/null; do sleep 1; done\n'
              ' if [ -d "$2" ]; then tmux -S "$1" kill-server; rm -rf -- "$2"; fi'
              ') </dev/null >/dev/null 2>&1 &')
    subprocess.run(["sh", "-c", script, str(os.getpid()), socket, sockets], env=environment,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, start_new_session=True, timeout=TIMEOUT)


def short_folder():
    """A folder whose path leaves a socket's name room: the session's
    runtime folder when it is short and ours, else /tmp."""
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    if runtime.startswith("/") and len(runtime) < 40 and os.access(runtime, os.W_OK | os.X_OK):
        return runtime
    return "/tmp"


def type_slips(screen, missing_name, quoted_name, ut_answer, reason_of_missing):
    """Types the slipping dialogue; `reason_of_missing` is the system's text
    for a file that does not exist, or None where it is the system's own
    words in the user's language."""
    screen.wait_for(DATA_PROMPT.rstrip())
    screen.type("")  # an empty line asks again
    screen.wait_for_count(DATA_PROMPT.rstrip(), 2)
    screen.type(missing_name)
    screen.wait_for("Cannot open input file %s: %s" % (missing_name, reason_of_missing or ""))
    screen.wait_for_count(DATA_PROMPT.rstrip(), 3)
    screen.type('"%s"' % quoted_name)
    screen.wait_for(UT_PROMPT.rstrip())
    screen.type("x")
    screen.wait_for("Please answer y or n.")
    screen.wait_for_count(UT_PROMPT.rstrip(), 2)
    screen.type(ut_answer)
    screen.wait_for("y axis =")
    screen.type("abc")
    screen.wait_for("y axis must be an integer from 2 to 79.")
    screen.wait_for_count("y axis =", 2)
    screen.type("１６")
    screen.wait_for("x axis =")
    screen.type("40")
