// Presenting 32-bit pixel buffers in windows (XPutImage) and reading a
// window's on-screen pixels back (through shared memory where the server
// offers it, else XGetImage), on true-colour visuals of any channel layout
// and on indexed-colour (colormap) visuals.
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "win/state.h"

#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace win {
namespace detail {
namespace {

// How one channel of a visual's pixel sits in it.
struct Channel {
    unsigned long mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(unsigned long m) : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}

    // From an 8-bit value.
    unsigned long encode(std::uint32_t v8) const
    {
        if (bits == 0)
            return 0;
        const unsigned long v = bits <= 8 ? (v8 >> (8 - bits)) : (static_cast<unsigned long>(v8) << (bits - 8));
        return (v << shift) & mask;
    }
    // To an 8-bit value.
    std::uint32_t decode(unsigned long pixel) const
    {
        if (bits == 0)
            return 0;
        const unsigned long v = (pixel & mask) >> shift;
        if (bits >= 8)
            return static_cast<std::uint32_t>(v >> (bits - 8));
        const unsigned long max = (1UL << bits) - 1;
        return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
    }
};

struct ImageDeleter {
    void operator()(XImage* image) const
    {
        if (image)
            XDestroyImage(image);
    }
};
using ImagePtr = std::unique_ptr<XImage, ImageDeleter>;

// A window image the server writes straight into the shared-memory segment
// of the state, instead of sending it down the connection (for a panel-sized
// image on a local server, some fifty times faster). get() is null when the
// server has no shared memory for us; the caller then reads the plain way.
class SharedImage {
public:
    SharedImage(State& s, const WindowRec& w, int width, int height)
    {
        if (!s.shm_usable)
            s.shm_usable = XShmQueryExtension(s.dpy) == True;
        if (!*s.shm_usable)
            return;
        image_ = XShmCreateImage(s.dpy, w.visual, static_cast<unsigned>(w.depth), ZPixmap, nullptr, &info_,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image_)
            return;
        const std::size_t size = static_cast<std::size_t>(image_->bytes_per_line) * image_->height;
        if (size > s.shm.size && !grow_segment(s, size))
            return;
        info_.shmid = s.shm.id;
        info_.shmseg = s.shm.server_id;
        info_.shmaddr = image_->data = s.shm.address;
        info_.readOnly = False;
        usable_ = true;
    }
    ~SharedImage()
    {
        if (image_) {
            image_->data = nullptr;  // the segment's, not Xlib's to free
            XDestroyImage(image_);
        }
    }
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    XImage* get() const { return usable_ ? image_ : nullptr; }

private:
    // Replaces the state's segment by one of at least `size` bytes, attached
    // on the server's side.
    static bool grow_segment(State& s, std::size_t size)
    {
        release_shared_segment(s);
        XShmSegmentInfo info{};
        info.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (info.shmid < 0)
            return false;
        void* address = shmat(info.shmid, nullptr, 0);
        bool attached = false;
        if (address != reinterpret_cast<void*>(-1)) {
            info.shmaddr = static_cast<char*>(address);
            info.readOnly = False;
            x11::ErrorTrap trap;
            attached = XShmAttach(s.dpy, &info) && trap.ok();
            // A server elsewhere cannot see our memory: read the plain way
            // from now on.
            if (!attached) {
                s.shm_usable = false;
                shmdt(address);
            }
        }
        // The segment goes away once both sides have let go of it.
        shmctl(info.shmid, IPC_RMID, nullptr);
        if (!attached)
            return false;
        s.shm = {info.shmid, info.shmseg, info.shmaddr, size};
        return true;
    }

    XShmSegmentInfo info_{};
    XImage* image_ = nullptr;
    bool usable_ = false;
};

int host_byte_order() { return std::endian::native == std::endian::little ? LSBFirst : MSBFirst; }

// Whether the visual keeps pixels exactly as 0x00RRGGBB words, so that a
// buffer can go to the server as it is.
bool native_layout(const Visual* visual, int bits_per_pixel)
{
    return bits_per_pixel == 32 && visual->red_mask == 0xFF0000 && visual->green_mask == 0x00FF00 &&
           visual->blue_mask == 0x0000FF;
}

GC window_gc(WindowRec& w)
{
    if (!w.gc) {
        XGCValues values{};
        values.graphics_exposures = False;
        w.gc = XCreateGC(state().dpy, w.xid, GCGraphicsExposures, &values);
    }
    return w.gc;
}

// Whether pixels of the visual are indices into a colormap rather than
// channel bit fields.
bool indexed_visual(const Visual* visual)
{
    return visual->c_class == PseudoColor || visual->c_class == GrayScale || visual->c_class == StaticColor ||
           visual->c_class == StaticGray;
}

Colormap colormap_of(const WindowRec& w) { return w.colormap ? w.colormap : state().default_colormap; }

// The colours of every cell of a colormap, as 0x00RRGGBB.
std::vector<std::uint32_t> colormap_colours(Display* d, Colormap colormap, int cells)
{
    std::vector<XColor> entries(static_cast<std::size_t>(cells));
    for (int i = 0; i < cells; ++i)
        entries[static_cast<std::size_t>(i)].pixel = static_cast<unsigned long>(i);
    XQueryColors(d, colormap, entries.data(), cells);
    std::vector<std::uint32_t> colours(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        colours[i] = (static_cast<std::uint32_t>(entries[i].red >> 8) << 16) |
                     (static_cast<std::uint32_t>(entries[i].green >> 8) << 8) | (entries[i].blue >> 8);
    }
    return colours;
}

// Cells of an indexed colormap for 0x00RRGGBB colours. Each new colour gets
// the shared read-only cell XAllocColor finds for it (an exact match on a
// writable colormap, the closest one on a static colormap); once the
// colormap is full, the cell whose colour is nearest. Colours already placed
// are remembered in `cache`, so a buffer costs one round trip per new colour.
class ColourCells {
public:
    ColourCells(Display* d, Colormap colormap, int cells, std::unordered_map<std::uint32_t, unsigned long>& cache)
        : d_(d), colormap_(colormap), cells_(cells), cache_(cache)
    {}

    unsigned long pixel(std::uint32_t rgb)
    {
        rgb &= 0x00FFFFFF;
        if (auto it = cache_.find(rgb); it != cache_.end())
            return it->second;
        XColor colour{};
        colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101);
        colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101);
        colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
        colour.flags = DoRed | DoGreen | DoBlue;
        const unsigned long cell = !full_ && XAllocColor(d_, colormap_, &colour) ? colour.pixel : nearest(rgb);
        cache_.emplace(rgb, cell);
        return cell;
    }

private:
    unsigned long nearest(std::uint32_t rgb)
    {
        full_ = true;
        if (colours_.empty())
            colours_ = colormap_colours(d_, colormap_, cells_);
        unsigned long best = 0;
        long best_distance = std::numeric_limits<long>::max();
        for (std::size_t i = 0; i < colours_.size(); ++i) {
            long distance = 0;
            for (int shift : {16, 8, 0}) {
                const long delta =
                    static_cast<long>((colours_[i] >> shift) & 0xFF) - static_cast<long>((rgb >> shift) & 0xFF);
                distance += delta * delta;
            }
            if (distance < best_distance) {
                best_distance = distance;
                best = static_cast<unsigned long>(i);
            }
        }
        return best;
    }

    Display* d_;
    Colormap colormap_;
    int cells_;
    std::unordered_map<std::uint32_t, unsigned long>& cache_;
    bool full_ = false;
    std::vector<std::uint32_t> colours_;
};

bool valid_buffer(int width, int height, const void* pixels, std::size_t stride_bytes)
{
    return pixels && width > 0 && height > 0 &&
           stride_bytes >= static_cast<std::size_t>(width) * sizeof(std::uint32_t) &&
           stride_bytes % sizeof(std::uint32_t) == 0;
}

}  // namespace

void release_shared_segment(State& s)
{
    if (!s.shm.address)
        return;
    if (!s.lost) {
        XShmSegmentInfo info{};
        info.shmid = s.shm.id;
        info.shmseg = s.shm.server_id;
        info.shmaddr = s.shm.address;
        XShmDetach(s.dpy, &info);
        XSync(s.dpy, False);
    }
    shmdt(s.shm.address);
    s.shm = {};
}
}  // namespace detail

using namespace detail;

BOOL PresentPixels(HWND hwnd, int x, int y, int width, int height, const std::uint32_t* pixels,
                   std::size_t stride_bytes)
{
    WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    if (!valid_buffer(width, height, pixels, stride_bytes))
        return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    State& s = state();
    if (s.lost)
        return fail<BOOL>(ERROR_DEVICE_NOT_AVAILABLE, FALSE);
    Display* d = s.dpy;
    const int bpp = s.bits_per_pixel.count(w->depth) ? s.bits_per_pixel.at(w->depth) : 32;

    x11::ErrorTrap trap;
    if (native_layout(w->visual, bpp)) {
        // The buffer is lent to the image for the duration of the call.
        ImagePtr image(XCreateImage(d, w->visual, static_cast<unsigned>(w->depth), ZPixmap, 0,
                                    const_cast<char*>(reinterpret_cast<const char*>(pixels)),
                                    static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                                    static_cast<int>(stride_bytes)));
        if (!image)
            return fail<BOOL>(ERROR_NOT_ENOUGH_MEMORY, FALSE);
        image->byte_order = host_byte_order();
        XPutImage(d, w->xid, window_gc(*w), image.get(), 0, 0, x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
        image->data = nullptr;
    } else {
        ImagePtr image(XCreateImage(d, w->visual, static_cast<unsigned>(w->depth), ZPixmap, 0, nullptr,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0));
        if (!image)
            return fail<BOOL>(ERROR_NOT_ENOUGH_MEMORY, FALSE);
        image->data = static_cast<char*>(
            std::calloc(static_cast<std::size_t>(image->bytes_per_line), static_cast<std::size_t>(height)));
        if (!image->data)
            return fail<BOOL>(ERROR_NOT_ENOUGH_MEMORY, FALSE);
        const auto row_of = [&](int row) {
            return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(pixels) +
                                                          static_cast<std::size_t>(row) * stride_bytes);
        };
        if (indexed_visual(w->visual)) {
            // A private colormap's cells are only remembered for this call: its
            // identifier may be reused once the window is gone.
            std::unordered_map<std::uint32_t, unsigned long> local_cells;
            const Colormap colormap = colormap_of(*w);
            ColourCells cells(d, colormap, w->visual->map_entries,
                              colormap == s.default_colormap ? s.default_colour_cells : local_cells);
            for (int row = 0; row < height; ++row) {
                const std::uint32_t* src = row_of(row);
                for (int col = 0; col < width; ++col)
                    XPutPixel(image.get(), col, row, cells.pixel(src[col]));
            }
        } else {
            const Channel r(w->visual->red_mask), g(w->visual->green_mask), b(w->visual->blue_mask);
            for (int row = 0; row < height; ++row) {
                const std::uint32_t* src = row_of(row);
                for (int col = 0; col < width; ++col) {
                    const std::uint32_t p = src[col];
                    XPutPixel(image.get(), col, row,
                              r.encode((p >> 16) & 0xFF) | g.encode((p >> 8) & 0xFF) | b.encode(p & 0xFF));
                }
            }
        }
        XPutImage(d, w->xid, window_gc(*w), image.get(), 0, 0, x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    }
    return trap.ok_or_set_last_error() ? TRUE : FALSE;
}

BOOL ReadWindowPixels(HWND hwnd, int x, int y, int width, int height, std::uint32_t* pixels, std::size_t stride_bytes)
{
    WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    if (!valid_buffer(width, height, pixels, stride_bytes) || x < 0 || y < 0 || width > w->width - x ||
        height > w->height - y)
        return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    State& s = state();
    if (s.lost)
        return fail<BOOL>(ERROR_DEVICE_NOT_AVAILABLE, FALSE);

    SharedImage shared(s, *w, width, height);
    x11::ErrorTrap trap;
    ImagePtr plain;
    XImage* image = shared.get();
    if (image) {
        XShmGetImage(s.dpy, w->xid, image, x, y, AllPlanes);
    } else {
        plain.reset(XGetImage(s.dpy, w->xid, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap));
        image = plain.get();
    }
    if (!trap.ok_or_set_last_error())
        return FALSE;
    if (!image)
        return fail<BOOL>(ERROR_GEN_FAILURE, FALSE);

    const bool direct = image->bits_per_pixel == 32 && image->byte_order == host_byte_order() &&
                        image->red_mask == 0xFF0000 && image->green_mask == 0x00FF00 && image->blue_mask == 0x0000FF;
    const Channel r(image->red_mask), g(image->green_mask), b(image->blue_mask);
    const std::vector<std::uint32_t> cell_colours =
        indexed_visual(w->visual) ? colormap_colours(s.dpy, colormap_of(*w), w->visual->map_entries)
                                  : std::vector<std::uint32_t>{};
    if (!trap.ok_or_set_last_error())
        return FALSE;
    for (int row = 0; row < height; ++row) {
        auto* dst = reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(pixels) +
                                                     static_cast<std::size_t>(row) * stride_bytes);
        if (direct) {
            const char* src =
                image->data + static_cast<std::size_t>(row) * static_cast<std::size_t>(image->bytes_per_line);
            std::memcpy(dst, src, static_cast<std::size_t>(width) * sizeof(std::uint32_t));
            for (int col = 0; col < width; ++col)
                dst[col] &= 0x00FFFFFF;
        } else if (!cell_colours.empty()) {
            for (int col = 0; col < width; ++col) {
                const unsigned long p = XGetPixel(image, col, row);
                dst[col] = p < cell_colours.size() ? cell_colours[p] : 0;
            }
        } else {
            for (int col = 0; col < width; ++col) {
                const unsigned long p = XGetPixel(image, col, row);
                dst[col] = (r.decode(p) << 16) | (g.decode(p) << 8) | b.decode(p);
            }
        }
    }
    return TRUE;
}

}  // namespace win
