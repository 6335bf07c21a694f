// Start-up benchmark: runs the real program and two bare QWebViews, one
// with a line of text and one with the program's first page, as whole
// processes, in turn, on the X server named by $DISPLAY, and prints how long
// each takes from exec to its window showing the finished page, and its peak
// memory, with the program's figures as ratios to the bare views'. It also
// times a second launch of the program while one runs, from exec to exit.
//
//   bench_startup RUNS BARE_VIEW PAGE_VIEW PROGRAM
//
// "Finished page" is judged from outside, as a person would: the X server
// reports every paint into the window (DAMAGE), and after each one the
// window's pixels are compared with what it shows once it has settled. That
// settled picture comes from one untimed run of each program first, which
// also warms the file cache. Nothing in the programs is changed or told that
// it is being measured, so whatever the real start-up does counts. Beside the
// wall clock, the CPU time the process has had by its first paint and by that
// finished paint is read from /proc: on a machine busy with other work it
// scatters far less. Each figure is the median over the rounds, and the
// program's ratio is the ratio of its median to the bare view's.
//
// Peak memory is the largest resident set of the process over its whole
// life (the kernel's accounting at exit): start, painting, one more second
// for work that goes on behind the first paint, and closing through its
// window manager close request.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

const Seconds SettleTime(1.5);   // no paint for this long: the page has settled
const Seconds SettleLimit(8);    // a blinking caret never settles; take it as it is
const Seconds LingerTime(1.0);   // kept running after painting, for the memory figure
const Seconds RunLimit(30);
const Seconds ExitLimit(10);
// Share of pixels that may differ from the settled picture: a text caret.
const double PixelTolerance = 0.002;

struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

struct Subject
{
    const char *label;
    const char *title;
    const char *path;
    Image settled;
};

struct Figures
{
    double milliseconds;
    double cpuMilliseconds;
    double firstPaintCpuMilliseconds;
    double megabytes;
};

struct Server
{
    Display *display = nullptr;
    Window root = 0;
    int damageEvent = 0;
    Atom wmProtocols = 0;
    Atom wmDeleteWindow = 0;
};

Server x;

// Windows vanish while we look at them; their errors mean "not there".
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

void openServer()
{
    x.display = XOpenDisplay(nullptr);
    if (!x.display)
        throw std::runtime_error("cannot open the X display");
    int damageError = 0;
    if (!XDamageQueryExtension(x.display, &x.damageEvent, &damageError))
        throw std::runtime_error("the X server lacks the DAMAGE extension");
    fcntl(ConnectionNumber(x.display), F_SETFD, FD_CLOEXEC);
    XSetErrorHandler(ignoreError);
    x.root = DefaultRootWindow(x.display);
    x.wmProtocols = XInternAtom(x.display, "WM_PROTOCOLS", False);
    x.wmDeleteWindow = XInternAtom(x.display, "WM_DELETE_WINDOW", False);
    XSelectInput(x.display, x.root, SubstructureNotifyMask);
    XSync(x.display, False);
}

std::string title(Window window)
{
    XTextProperty name;
    if (!XGetWMName(x.display, window, &name) || !name.value)
        return {};
    std::string text(reinterpret_cast<const char *>(name.value), name.nitems);
    XFree(name.value);
    return text;
}

bool grab(Window window, Image &image)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.display, window, &attributes))
        return false;
    XImage *shot = XGetImage(x.display, window, 0, 0, attributes.width, attributes.height,
                             AllPlanes, ZPixmap);
    if (!shot)
        return false;
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.resize(size_t(image.width) * image.height);
    uint32_t *pixel = image.pixels.data();
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            *pixel++ = shot->bits_per_pixel == 32
                ? reinterpret_cast<const uint32_t *>(shot->data + row * shot->bytes_per_line)[column]
                    & 0xffffff
                : XGetPixel(shot, column, row) & 0xffffff;
        }
    }
    XDestroyImage(shot);
    return true;
}

bool looksAlike(const Image &a, const Image &b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return false;
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        differing += a.pixels[i] != b.pixels[i];
    return differing <= PixelTolerance * a.pixels.size();
}

// CPU time that the process's threads have had so far, in milliseconds:
// unlike the wall clock, hardly swayed by other work on the machine. Threads
// that have ended are not counted; none of the subjects ends one early.
double cpuMilliseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return 0;
    double nanoseconds = 0;
    while (const dirent *task = readdir(dir)) {
        std::ifstream schedstat(tasks + task->d_name + "/schedstat");
        double ran = 0;
        if (task->d_name[0] != '.' && schedstat >> ran)
            nanoseconds += ran;
    }
    closedir(dir);
    return nanoseconds / 1e6;
}

pid_t spawn(const char *path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl(path, path, static_cast<char *>(nullptr));
        _exit(127);
    }
    if (pid < 0)
        throw std::runtime_error("fork failed");
    return pid;
}

void askToClose(Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x.wmProtocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(x.wmDeleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x.display, window, False, NoEventMask, &event);
    XFlush(x.display);
}

// Reaps the process, killing it if it does not end in time; peak memory in MB.
double reap(pid_t pid, const char *label)
{
    int status = 0;
    rusage usage = {};
    const auto limit = Clock::now() + ExitLimit;
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (Clock::now() > limit) {
            std::fprintf(stderr, "%s did not end when asked; killed\n", label);
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "%s ended abnormally (status %d)\n", label, status);
    return usage.ru_maxrss / 1024.0;
}

void linger()
{
    std::this_thread::sleep_for(LingerTime);
}

// One process of the subject, from exec to its page painted, then closed.
// Without a settled picture yet, waits for the page to settle and keeps it.
class Run
{
public:
    explicit Run(Subject &subject)
        : subject(subject)
    {
    }

    // whileShown runs once the page is painted, before the window is closed.
    Figures measure(const std::function<void()> &whileShown = linger)
    {
        const bool calibrating = subject.settled.pixels.empty();
        XSync(x.display, True); // drops what earlier runs left in the queue
        start = Clock::now();
        pid = spawn(subject.path);
        for (;;) {
            const bool fresh = waitForEvents();
            if (calibrating ? settled() : fresh && looksAlike(latest, subject.settled))
                break;
        }
        const double milliseconds = Seconds(lastChange - start).count() * 1000;
        XDamageDestroy(x.display, damage);
        if (calibrating)
            subject.settled = latest;
        else
            whileShown();
        askToClose(window);
        return {milliseconds, cpuAtChange, cpuAtFirstPaint, reap(pid, subject.label)};
    }

private:
    // Whether the window has been grabbed anew.
    bool waitForEvents()
    {
        if (Clock::now() - start > RunLimit)
            fail("never showed its page");
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            fail("ended before its page was painted");
        pollfd connection = {ConnectionNumber(x.display), POLLIN, 0};
        if (!XPending(x.display))
            poll(&connection, 1, 50);
        bool changed = false;
        bool painted = false;
        while (XPending(x.display)) {
            XEvent event;
            XNextEvent(x.display, &event);
            changed |= handle(event, &painted);
        }
        const auto seen = Clock::now();
        if (!changed)
            return false;
        const double cpu = cpuMilliseconds(pid);
        if (painted && cpuAtFirstPaint < 0)
            cpuAtFirstPaint = cpu;
        if (!grab(window, latest))
            return false;
        lastChange = seen;
        cpuAtChange = cpu;
        return true;
    }

    // Whether the event says the window may show something new; painted
    // is set when it reports a paint.
    bool handle(const XEvent &event, bool *painted)
    {
        if (event.type == MapNotify && !window && title(event.xmap.window) == subject.title) {
            window = event.xmap.window;
            damage = XDamageCreate(x.display, window, XDamageReportNonEmpty);
            return true; // it may have painted before the damage was watched
        }
        if (event.type == x.damageEvent + XDamageNotify
            && reinterpret_cast<const XDamageNotifyEvent &>(event).damage == damage) {
            XDamageSubtract(x.display, damage, None, None);
            *painted = true;
            return true;
        }
        return false;
    }

    bool settled()
    {
        if (!window || latest.pixels.empty())
            return false;
        const auto now = Clock::now();
        return now - lastChange >= SettleTime || now - start >= SettleLimit;
    }

    [[noreturn]] void fail(const char *what)
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        throw std::runtime_error(std::string(subject.label) + " " + what);
    }

    Subject &subject;
    Clock::time_point start;
    Clock::time_point lastChange;
    double cpuAtChange = 0;
    double cpuAtFirstPaint = -1;
    pid_t pid = 0;
    Window window = 0;
    Damage damage = 0;
    Image latest;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double minimum(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

std::string cell(const std::vector<double> &values, const char *unit)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f %s (%.0f)", median(values), unit, minimum(values));
    return text;
}

std::string ratioCell(const std::vector<double> &values, const std::vector<double> &baseline)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", median(values) / median(baseline));
    return text;
}

// The figures of one subject, round by round.
struct Series
{
    std::vector<double> times;
    std::vector<double> cpuTimes;
    std::vector<double> firstPaintCpuTimes;
    std::vector<double> memory;

    void add(const Figures &figures)
    {
        times.push_back(figures.milliseconds);
        cpuTimes.push_back(figures.cpuMilliseconds);
        firstPaintCpuTimes.push_back(figures.firstPaintCpuMilliseconds);
        memory.push_back(figures.megabytes);
    }
};

// The rounds interleave the three, so that a drift in the machine's speed
// reaches all of them alike; the ratios are of the medians. The goal is the
// ratio to the same page; the one line is context.
void printRow(const char *figure, const std::string &lineCell, const std::string &pageCell,
              const std::vector<double> &program, const char *unit,
              const std::vector<double> &page, const std::vector<double> &line, const char *goal)
{
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", figure, lineCell.c_str(),
                pageCell.c_str(), cell(program, unit).c_str(), ratioCell(program, page).c_str(),
                ratioCell(program, line).c_str(), goal);
}

// Starts the program again while it runs: the time until that second
// process has asked the first to show itself and ended, in milliseconds.
double secondLaunch(const Subject &program)
{
    const auto start = Clock::now();
    reap(spawn(program.path), "second launch");
    return Seconds(Clock::now() - start).count() * 1000;
}

// Page view and program take turns at going first, so that neither always
// starts on a cache the other has just warmed.
void benchmark(int runs, Subject &line, Subject &page, Subject &program)
{
    for (Subject *subject : {&line, &page, &program})
        Run(*subject).measure();
    Series lines, pages, programs;
    std::vector<double> secondTimes;
    for (int i = 0; i < runs; ++i) {
        const Figures yardstick = Run(line).measure();
        Figures floor, real;
        if (i % 2) {
            real = Run(program).measure();
            floor = Run(page).measure();
        } else {
            floor = Run(page).measure();
            real = Run(program).measure();
        }
        Run(program).measure([&] { secondTimes.push_back(secondLaunch(program)); });
        std::fprintf(stderr,
                     "run %d: one line %.0f ms (CPU %.0f, %.0f at first paint) %.1f MB, "
                     "page %.0f ms (CPU %.0f, %.0f) %.1f MB, program %.0f ms (CPU %.0f, %.0f) %.1f MB, "
                     "second launch %.0f ms\n",
                     i + 1, yardstick.milliseconds, yardstick.cpuMilliseconds,
                     yardstick.firstPaintCpuMilliseconds, yardstick.megabytes, floor.milliseconds,
                     floor.cpuMilliseconds, floor.firstPaintCpuMilliseconds, floor.megabytes,
                     real.milliseconds, real.cpuMilliseconds, real.firstPaintCpuMilliseconds,
                     real.megabytes, secondTimes.back());
        lines.add(yardstick);
        pages.add(floor);
        programs.add(real);
    }
    std::printf("\nStart-up, %d rounds; median (min); ratios of the program's median to the bare "
                "QWebViews'\n\n", runs);
    std::printf("| figure | bare QWebView, one line | bare QWebView, the page | Tallowick Calculator "
                "| ratio to the page | ratio to one line | goal |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- |\n");
    printRow("process start to page painted", cell(lines.times, "ms"), cell(pages.times, "ms"),
             programs.times, "ms", pages.times, lines.times, "1.05");
    printRow("CPU time until then", cell(lines.cpuTimes, "ms"), cell(pages.cpuTimes, "ms"),
             programs.cpuTimes, "ms", pages.cpuTimes, lines.cpuTimes, "-");
    printRow("CPU time by the first paint", cell(lines.firstPaintCpuTimes, "ms"),
             cell(pages.firstPaintCpuTimes, "ms"), programs.firstPaintCpuTimes, "ms",
             pages.firstPaintCpuTimes, lines.firstPaintCpuTimes, "-");
    printRow("peak memory", cell(lines.memory, "MB"), cell(pages.memory, "MB"), programs.memory,
             "MB", pages.memory, lines.memory, "1.03");
    printRow("second launch while it runs, start to exit", "-", "-", secondTimes, "ms",
             pages.times, lines.times, "-");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: %s RUNS BARE_VIEW PAGE_VIEW PROGRAM\n", argv[0]);
        return 2;
    }
    Subject line = {"bare QWebView", "Bare QWebView", argv[2], {}};
    Subject page = {"page view", "Bare QWebView, calculator page", argv[3], {}};
    Subject program = {"Tallowick Calculator", "Tallowick Calculator", argv[4], {}};
    try {
        openServer();
        benchmark(std::atoi(argv[1]), line, page, program);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_startup: %s\n", error.what());
        return 1;
    }
    return 0;
}
