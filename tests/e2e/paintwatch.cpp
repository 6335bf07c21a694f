// Watches the program's windows paint on the scripts' display and types
// into them the moment they first show, faster than a script that polls
// could: xdotool, started beforehand, gets each key command as soon as its
// moment comes.
//
//   e2e_paintwatch STEP...
//
// Steps, in order; the watching starts with the helper, so start it before
// the program:
//
//   paint=TITLE   waits for the first paint of a window titled TITLE and
//                 until it has the keyboard; grabs what it showed at that
//                 paint if the next step saves it
//   keys=COMMAND  hands COMMAND ("key alt+t Return", "type IBM") to xdotool
//   still         waits until that window has not painted for a moment (as
//                 when it repaints on getting the keyboard)
//   next          waits for the next paint of that window; grabs it once it
//                 has not painted for a moment
//   save=FILE     writes the last picture grabbed to FILE (PPM)
//
// Each step prints one line with its time in milliseconds after the first
// window's first paint. Exits with 1 and a message on stderr when a step
// cannot be done within 20 s.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const auto StepLimit = std::chrono::seconds(20);
// A window that has not painted for this long shows what it means to.
const auto Settled = std::chrono::milliseconds(20);

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

class PaintWatch
{
public:
    PaintWatch()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            throw std::runtime_error("cannot open the X display");
        int damageError = 0;
        if (!XDamageQueryExtension(display, &damageEvent, &damageError))
            throw std::runtime_error("the X server lacks the DAMAGE extension");
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
    }

    // The first window titled title to paint from now on; its paints are
    // counted from then.
    Window firstPaint(const std::string &title)
    {
        for (;;) {
            const Window painted = nextEvent();
            if (painted && nameOf(painted) == title && viewable(painted)) {
                paints[painted] = 1;
                return painted;
            }
        }
    }

    // Waits for window's next paint, then until it has been still a moment.
    void nextPaint(Window window)
    {
        const int seen = paints[window];
        while (paints[window] == seen)
            nextEvent();
        still(window);
    }

    void still(Window window)
    {
        for (;;) {
            const int now = paints[window];
            const auto quietUntil = Clock::now() + Settled;
            while (paints[window] == now && Clock::now() < quietUntil)
                nextEvent(quietUntil);
            if (paints[window] == now)
                return;
        }
    }

    void waitForKeyboard(Window window)
    {
        for (;;) {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            if (focus == window)
                return;
            nextEvent(Clock::now() + std::chrono::milliseconds(1));
        }
    }

    Picture grab(Window window)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes))
            throw std::runtime_error("the window went away");
        XImage *image = XGetImage(display, window, 0, 0, attributes.width, attributes.height,
                                  AllPlanes, ZPixmap);
        if (!image)
            throw std::runtime_error("the window cannot be grabbed");
        Picture picture{attributes.width, attributes.height, {}};
        picture.rgb.reserve(size_t(picture.width) * picture.height * 3);
        for (int y = 0; y < picture.height; ++y) {
            const auto *row = reinterpret_cast<const uint32_t *>(image->data + y * image->bytes_per_line);
            for (int x = 0; x < picture.width; ++x) {
                const unsigned long pixel = image->bits_per_pixel == 32 ? row[x] : XGetPixel(image, x, y);
                picture.rgb.push_back(uint8_t(pixel >> 16));
                picture.rgb.push_back(uint8_t(pixel >> 8));
                picture.rgb.push_back(uint8_t(pixel));
            }
        }
        XDestroyImage(image);
        return picture;
    }

    void setDeadline(Clock::time_point limit) { deadline = limit; }

private:
    // Handles what the server reports until limit; returns the window that
    // painted, if any.
    Window nextEvent(Clock::time_point limit = Clock::time_point::max())
    {
        while (!XPending(display)) {
            const auto now = Clock::now();
            if (now > deadline)
                throw std::runtime_error("nothing happened in time");
            if (now >= limit)
                return 0;
            pollfd connection = {ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 1);
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
            // Qt creates its top-level windows on the root; a window manager
            // reparents them later.
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
            XDamageSubtract(display, damage.damage, None, None);
            ++paints[damage.drawable];
            return damage.drawable;
        }
        return 0;
    }

    std::string nameOf(Window window)
    {
        XTextProperty name;
        if (!XGetWMName(display, window, &name) || !name.value)
            return {};
        std::string text(reinterpret_cast<const char *>(name.value), name.nitems);
        XFree(name.value);
        return text;
    }

    bool viewable(Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, window, &attributes)
            && attributes.map_state == IsViewable;
    }

    Display *display = nullptr;
    int damageEvent = 0;
    std::map<Window, int> paints;
    Clock::time_point deadline = Clock::time_point::max();
};

// xdotool reading its commands from a pipe, each run as its line arrives.
class Typist
{
public:
    Typist()
    {
        int ends[2];
        if (pipe(ends) != 0)
            throw std::runtime_error("no pipe for xdotool");
        pid = fork();
        if (pid == 0) {
            dup2(ends[0], STDIN_FILENO);
            close(ends[0]);
            close(ends[1]);
            execlp("xdotool", "xdotool", "-", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(ends[0]);
        input = fdopen(ends[1], "w");
    }

    void type(const std::string &command)
    {
        std::fprintf(input, "%s\n", command.c_str());
        std::fflush(input);
    }

    // Whether xdotool ran every command.
    bool finish()
    {
        std::fclose(input);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid = 0;
    FILE *input = nullptr;
};

void save(const Picture &picture, const std::string &file)
{
    FILE *out = std::fopen(file.c_str(), "wb");
    if (!out)
        throw std::runtime_error("cannot write " + file);
    std::fprintf(out, "P6\n%d %d\n255\n", picture.width, picture.height);
    std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), out);
    std::fclose(out);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s STEP...\n", argv[0]);
        return 2;
    }
    try {
        PaintWatch display;
        Typist typist;
        Window window = 0;
        Picture picture;
        Clock::time_point firstPaint;
        auto report = [&firstPaint](const std::string &step) {
            const auto since = Clock::now() - firstPaint;
            std::printf("%.1f ms: %s\n", std::chrono::duration<double, std::milli>(since).count(),
                        step.c_str());
            std::fflush(stdout);
        };
        for (int i = 1; i < argc; ++i) {
            const std::string step = argv[i];
            display.setDeadline(Clock::now() + StepLimit);
            if (step.rfind("paint=", 0) == 0) {
                window = display.firstPaint(step.substr(6));
                if (firstPaint == Clock::time_point())
                    firstPaint = Clock::now();
                if (i + 1 < argc && std::strncmp(argv[i + 1], "save=", 5) == 0)
                    picture = display.grab(window);
                report(step);
                display.waitForKeyboard(window);
                report("keyboard in " + step.substr(6));
            } else if (step.rfind("keys=", 0) == 0) {
                typist.type(step.substr(5));
                report(step);
            } else if (step == "still" && window) {
                display.still(window);
                report(step);
            } else if (step == "next" && window) {
                display.nextPaint(window);
                picture = display.grab(window);
                report(step);
            } else if (step.rfind("save=", 0) == 0 && !picture.rgb.empty()) {
                save(picture, step.substr(5));
            } else {
                throw std::runtime_error("cannot do " + step);
            }
        }
        if (!typist.finish())
            throw std::runtime_error("xdotool failed");
    } catch (const std::exception &error) {
        std::fprintf(stderr, "e2e_paintwatch: %s\n", error.what());
        return 1;
    }
    return 0;
}
