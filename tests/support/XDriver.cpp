/*
 * Starts a private Xvfb server and drives windows on an X display the way a person at the screen
 * would. PrivateDisplay::Start forks the server, reads its display number from a pipe and points
 * DISPLAY at it, so an XDriver made after it connects there. XDriver keeps one Xlib connection.
 * Title lookups, captures into XShot and every wait poll the server through Within, while keys,
 * pointer moves and drags go out through XTEST or client messages and are flushed or synced before
 * the call returns. The connection is opened only when XInitThreads succeeded during static
 * initialisation, and Ok reports whether it exists.
 */
#include "support/XDriver.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xlib.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <thread>

namespace {

// The driver's thread talks to the display beside the toolkit's.
const bool kThreads = XInitThreads() != 0;

// Checks done every 20 ms until it holds or ms have passed. Done is tried before the clock is
// read, so a condition that already holds returns at once even with ms of 0, and each sleep is
// followed by one more try before the deadline is looked at.
template <typename F> bool Within(int ms, F done)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A client message of `type` with up to five longs, as a window manager sends.
void SendClientMessage(Display* dpy, Window w, Atom type, std::initializer_list<long> data)
{
    // Zeroed so the longs the list does not fill go out as 0.
    XEvent e = {};
    e.xclient.type = ClientMessage, e.xclient.window = w;
    e.xclient.message_type = type, e.xclient.format = 32;
    std::copy(data.begin(), data.end(), e.xclient.data.l);
    // Format 32 makes the receiver read data.l. With no event mask and no propagation, the server
    // delivers the event to the client that created w.
    XSendEvent(dpy, w, False, NoEventMask, &e);
}

} // namespace

// The server lives as long as the process: libraries keep connections to
// it open until the process ends, and a server gone before them ends the
// process through Xlib's error handler.
PrivateDisplay::~PrivateDisplay()
{
    // pid_ stays -1 unless Start succeeded, so a display that never started leaves DISPLAY alone.
    // The server is not signalled here; the death signal set in the child ends it with the
    // process.
    if (pid_ <= 0)
        return;
    if (hadDisplay_)
        setenv("DISPLAY", oldDisplay_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

bool PrivateDisplay::Start()
{
    int ready[2];
    // The child learns the number of the pipe's write end through -displayfd, and the parent reads
    // the other end.
    if (pipe(ready) != 0)
        return false;
    const std::string fd = std::to_string(ready[1]);
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        // Makes the kernel send Xvfb SIGTERM when the thread that forked it ends, so a crashed
        // test leaves no server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The server writes its display number once it takes connections.
        // The font path is scripts/with-display.sh's, so one setting gives
        // every display of a run a desktop's fonts.
        std::vector<const char*> args = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                                         "1280x1024x24", "-nolisten",  "tcp",      "-noreset"};
        const char* fontPath = std::getenv("VORNHAL_FONT_PATH");
        if (fontPath && *fontPath) {
            args.push_back("-fp");
            args.push_back(fontPath);
        }
        args.push_back(nullptr);
        execvp("Xvfb", const_cast<char* const*>(args.data()));
        // Reached only when exec fails. The parent then reads end-of-file with no digits and
        // treats it as a failed start.
        _exit(127);
    }
    // The parent drops its own copy of the write end so that a child that dies makes read return
    // end-of-file rather than wait out poll's timeout.
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    // Reads one byte at a time until a newline, end-of-file, an error, or 20 s without data. For
    // example, "7\n" gives "7" and DISPLAY ":7".
    while (pid_ > 0 && poll(&wait, 1, 20000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    // No digits means the server never became ready. It is killed and reaped so that it is left
    // neither running nor as a zombie.
    if (number.empty()) {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        return false;
    }
    // Saved before being overwritten so the destructor can restore it, and a DISPLAY that was
    // unset is remembered as unset rather than as empty.
    const char* old = std::getenv("DISPLAY");
    hadDisplay_ = old != nullptr;
    oldDisplay_ = old ? old : "";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

// Shots of different sizes never match. The rectangle is clipped to the shot, so x = -5 with w =
// 10 compares columns 0 to 4 only, and a rectangle wholly outside compares nothing and returns
// true.
bool XShot::SameIn(const XShot& other, int x, int y, int w, int h) const
{
    if (width != other.width || height != other.height)
        return false;
    for (int row = std::max(y, 0); row < std::min(y + h, height); ++row)
        for (int col = std::max(x, 0); col < std::min(x + w, width); ++col)
            if (At(col, row) != other.At(col, row))
                return false;
    return true;
}

int XShot::CountOther(uint32_t colour, int x, int y, int w, int h) const
{
    // The same clipping as SameIn applies, and each differing pixel adds 1 through the bool.
    int n = 0;
    for (int row = std::max(y, 0); row < std::min(y + h, height); ++row)
        for (int col = std::max(x, 0); col < std::min(x + w, width); ++col)
            n += At(col, row) != colour;
    return n;
}

// When kThreads is false no display is opened, Ok is false, and the error handler is left as it
// was.
XDriver::XDriver() : dpy_(kThreads ? XOpenDisplay(nullptr) : nullptr)
{
    // The programs' windows come and go while they are looked at: a window
    // gone between finding and asking is an answer, not the end of the test.
    if (dpy_)
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

XDriver::~XDriver()
{
    if (dpy_)
        XCloseDisplay(dpy_);
}

XWindow XDriver::Screen() const { return DefaultRootWindow(dpy_); }

std::string XDriver::Title(XWindow w)
{
    // Asks for _NET_WM_NAME typed UTF8_STRING, up to 1024 32-bit units. A property of any other
    // type leaves the title empty, and data is freed either way.
    Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, "_NET_WM_NAME", False), 0, 1024, False, utf8, &type, &format,
                           &count, &after, &data) == Success &&
        data && type == utf8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    // Older toolkits name their windows only the old way.
    char* name = nullptr;
    // Falls back to WM_NAME only when the UTF-8 title is missing or empty.
    if (title.empty() && XFetchName(dpy_, w, &name) && name)
        title = name;
    if (name)
        XFree(name);
    return title;
}

bool XDriver::Viewable(XWindow w)
{
    XWindowAttributes a;
    // A destroyed window makes XGetWindowAttributes fail, and the installed handler swallows the
    // error, so the result is false just as for an unmapped one. IsViewable also requires every
    // ancestor to be mapped.
    return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
}

XWindow XDriver::WaitForWindow(const std::string& title, int ms)
{
    XWindow found = 0;
    Within(ms, [&] {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        // Only the root's direct children are searched, and each try queries them again so a
        // window mapped later is found. XQueryTree lists them bottom to top, so counting down from
        // n picks the topmost of several windows with the same title.
        if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &n)) {
            for (unsigned int i = n; i-- > 0 && !found;)
                if (Viewable(children[i]) && Title(children[i]) == title)
                    found = children[i];
            XFree(children);
        }
        return found != 0;
    });
    return found;
}

bool XDriver::WaitGone(XWindow w, int ms)
{
    // A destroyed window counts as gone, because Viewable fails for it.
    return Within(ms, [&] { return !Viewable(w); });
}

bool XDriver::WaitUntil(XWindow w, const std::function<bool(const XShot&)>& seen, int ms)
{
    return Within(ms, [&] {
        // A fresh shot is taken on each poll. A capture that fails because the window is unmapped
        // or gone counts as a miss, and the wait goes on.
        XShot shot;
        return Capture(w, &shot) && seen(shot);
    });
}

bool XDriver::WaitForPixel(XWindow w, int x, int y, uint32_t rgb, int ms)
{
    // Contains keeps At inside pixels while the window is smaller than (x, y) needs, for example
    // before it reaches its final size.
    return WaitUntil(
        w, [&](const XShot& s) { return s.Contains(x, y) && s.At(x, y) == rgb; }, ms);
}

bool XDriver::WaitForChange(XWindow w, const XShot& before, int x, int y, int width, int height, int ms)
{
    // A change in the window's size also counts, because SameIn is false for shots of different
    // sizes.
    return WaitUntil(
        w, [&](const XShot& s) { return !s.SameIn(before, x, y, width, height); }, ms);
}

void XDriver::Focus(XWindow w)
{
    // XSync returns only after the server has handled the raise and the focus, so keys sent next
    // go to w. With RevertToPointerRoot, focus moves to the pointer root if w goes away.
    XRaiseWindow(dpy_, w);
    XSetInputFocus(dpy_, w, RevertToPointerRoot, CurrentTime);
    XSync(dpy_, False);
}

void XDriver::Close(XWindow w)
{
    // The close request uses the ICCCM form: the WM_DELETE_WINDOW atom goes in the first long and
    // the timestamp in the second. The program itself decides whether to close.
    SendClientMessage(dpy_, w, XInternAtom(dpy_, "WM_PROTOCOLS", False),
                      {long(XInternAtom(dpy_, "WM_DELETE_WINDOW", False)), CurrentTime});
    XSync(dpy_, False);
}

void XDriver::Key(const char* keysym)
{
    // XStringToKeysym parses names such as "Return". A delay of CurrentTime (0) makes XTEST act at
    // once.
    KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(keysym));
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    XSync(dpy_, False);
}

void XDriver::Chord(const char* modifier, const char* keysym)
{
    // The modifier stays down across Key's press and release and is let go after them, so the
    // program sees the key with the modifier in its state.
    const KeyCode held = XKeysymToKeycode(dpy_, XStringToKeysym(modifier));
    XTestFakeKeyEvent(dpy_, held, True, CurrentTime);
    Key(keysym);
    XTestFakeKeyEvent(dpy_, held, False, CurrentTime);
    XSync(dpy_, False);
}

void XDriver::Type(const std::string& text)
{
    const KeyCode shift = XKeysymToKeycode(dpy_, XK_Shift_L);
    for (char c : text) {
        // Keysyms of Latin-1 characters equal their codes, so 'a' is XK_a. A newline has no such
        // key and is sent as Return.
        const KeySym symbol = c == '\n' ? XK_Return : KeySym((unsigned char)c);
        const KeyCode code = XKeysymToKeycode(dpy_, symbol);
        // Capitals and the signs above the digits are on the shifted level.
        const bool upper = XkbKeycodeToKeysym(dpy_, code, 0, 0) != symbol;
        // For example, 'A' (0x41) sits on the key whose first level is 'a', so the keysyms differ
        // and Shift is held. '1' matches its own first level and goes unshifted.
        if (upper)
            XTestFakeKeyEvent(dpy_, shift, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
        if (upper)
            XTestFakeKeyEvent(dpy_, shift, False, CurrentTime);
    }
    // A single sync follows the whole text rather than each key.
    XSync(dpy_, False);
}

void XDriver::MoveTo(XWindow w, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    // XTEST motion on screen -1 (the current screen) takes root coordinates, so the
    // window-relative point is translated first.
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(dpy_, -1, rootX, rootY, CurrentTime);
    XSync(dpy_, False);
}

void XDriver::Button(bool down)
{
    XTestFakeButtonEvent(dpy_, 1, down ? True : False, CurrentTime);
    XSync(dpy_, False);
}

bool XDriver::DropFile(XWindow w, int x, int y, const std::string& path)
{
    auto atom = [&](const char* name) { return XInternAtom(dpy_, name, False); };
    // An unmapped 1×1 window stands in as the drag source. Owning XdndSelection makes the target's
    // request for the data arrive on this connection as a SelectionRequest.
    const Window source = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(dpy_, source, NoEventMask);
    XSetSelectionOwner(dpy_, atom("XdndSelection"), source, CurrentTime);
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), x, y, &rootX, &rootY, &child);
    auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
        SendClientMessage(dpy_, w, atom(type), {long(source), l1, l2, l3, l4});
        XFlush(dpy_);
    };
    const std::string uri = "file://" + path + "\r\n";
    // The top byte of the second long carries the protocol version 5. With its low bit clear, the
    // offered types are those in the remaining longs, here only text/uri-list.
    send("XdndEnter", 5L << 24, long(atom("text/uri-list")), 0, 0);
    // The root position is packed with x in the high 16 bits and y in the low 16: (100, 50) gives
    // 100 × 65536 + 50 = 6553650. The last long asks for a copy.
    send("XdndPosition", 0, (long(rootX) << 16) | rootY, CurrentTime, long(atom("XdndActionCopy")));
    // The target answers the position, asks for the data after the drop,
    // and says when it is done with it.
    bool dropped = false, finished = false;
    // All pending events are drained on each poll for up to 15 s. The dropped flag makes XdndDrop
    // go out once, even if the target sends several XdndStatus messages.
    Within(15000, [&] {
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus") && !dropped) {
                dropped = true;
                send("XdndDrop", 0, CurrentTime, 0, 0);
            } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
                finished = true;
            } else if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                // The URI is written as 8-bit data to the property, with the target type the
                // requestor named. SelectionNotify then tells the requestor the data is there.
                XChangeProperty(dpy_, r.requestor, r.property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uri.data()), int(uri.size()));
                XEvent reply = {};
                XSelectionEvent& s = reply.xselection;
                s.type = SelectionNotify, s.requestor = r.requestor, s.selection = r.selection;
                s.target = r.target, s.property = r.property, s.time = r.time;
                XSendEvent(dpy_, r.requestor, False, NoEventMask, &reply);
                XFlush(dpy_);
            }
        }
        return finished;
    });
    // The helper window is destroyed whether or not the drop finished. The result is true only
    // when XdndFinished arrived within the 15 s.
    XDestroyWindow(dpy_, source);
    XSync(dpy_, False);
    return finished;
}

bool XDriver::Open()
{
    // SDL_VERSION fills the version field that SDL_GetWMInfo checks, and a return of 1 means it
    // described the X11 window SDL made in this process. Without a connection, sdlWindow_ stays 0.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!dpy_ || SDL_GetWMInfo(&info) != 1)
        return false;
    sdlWindow_ = info.info.x11.window;
    return true;
}

void XDriver::Key(unsigned long keysym, bool down, unsigned long delayMs)
{
    // delayMs is the delay XTEST waits before the server acts on the event.
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, keysym), down ? True : False, delayMs);
    XSync(dpy_, False);
}

void XDriver::Click(XWindow w, int x, int y)
{
    // Every step syncs, so the press arrives after the pointer has reached the spot.
    MoveTo(w, x, y);
    Button(true);
    Button(false);
}

bool XDriver::Capture(XWindow w, XShot* shot) { return Capture(w, &shot->width, &shot->height, &shot->pixels); }

bool XDriver::Capture(XWindow w, int* width, int* height, std::vector<uint32_t>* pixels)
{
    XWindowAttributes a;
    // XGetImage on a window needs it viewable, so checking first turns an unmapped or gone window
    // into a plain false.
    if (!XGetWindowAttributes(dpy_, w, &a) || a.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(dpy_, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    *width = a.width;
    *height = a.height;
    // Pixels are stored row by row. The mask keeps the low 24 bits, the 0xRRGGBB value XShot
    // holds.
    pixels->resize(size_t(a.width) * size_t(a.height));
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            (*pixels)[size_t(y) * size_t(a.width) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return true;
}

std::vector<uint32_t> XDriver::Cursor()
{
    std::vector<uint32_t> picture;
    // The pixels come width × height, followed by the size as the last two entries, so a 16×16
    // cursor gives 258 values. The result is empty when XFixes returns no image.
    if (XFixesCursorImage* image = XFixesGetCursorImage(dpy_)) {
        picture.assign(image->pixels, image->pixels + image->width * image->height);
        picture.insert(picture.end(), {image->width, image->height});
        XFree(image);
    }
    return picture;
}

bool SavePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels)
{
    // The writer takes bytes red, green, blue, alpha.
    std::vector<uint32_t> rgba(pixels.size());
    // For example, 0x112233 becomes 0xFF332211, which laid out little-endian is the bytes 11 22 33
    // FF.
    for (size_t i = 0; i < pixels.size(); ++i)
        rgba[i] = ((pixels[i] >> 16) & 0xFF) | (pixels[i] & 0xFF00) | ((pixels[i] & 0xFF) << 16) | 0xFF000000u;
    std::error_code ignored;
    // Errors in making the folder are ignored; a failure then shows in WritePng's result.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    return TestSupport::WritePng(path, width, height, rgba);
}

bool SavePng(const std::string& path, const XShot& shot) { return SavePng(path, shot.width, shot.height, shot.pixels); }
