#pragma once

#include <QByteArray>
#include <QString>

// GLib names a struct member `signals`, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <vips/vips.h>
#pragma pop_macro("signals")

namespace plindo {

// libvips as the image code of this module uses it: started once, files named safely.
class Vips {
public:
    // Starts libvips on first use; false when it cannot start. Safe on any thread.
    static bool ready();
    // libvips reads options from a trailing "[...]" of a file name; an empty option list at the end
    // keeps a name that itself ends in brackets from being read as options.
    static QByteArray fileName(const QString& path);
    // The image at `path` with its header read and no pixel decoded, or null (the error cleared).
    static VipsImage* openHeader(const QString& path);
};

// Owns one reference of a VipsImage.
struct VipsRef {
    VipsImage* image = nullptr;
    VipsRef() = default;
    explicit VipsRef(VipsImage* i) : image(i) {}
    VipsRef(const VipsRef&) = delete;
    VipsRef& operator=(const VipsRef&) = delete;
    ~VipsRef() {
        if (image)
            g_object_unref(image);
    }
    // Replaces the held image with `next` (which may be the result of an operation on it).
    void reset(VipsImage* next) {
        if (image)
            g_object_unref(image);
        image = next;
    }
};

} // namespace plindo
