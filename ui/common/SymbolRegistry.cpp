/*
 * Keeps a fixed table of symbol drawings as SVG bodies on a 24 × 24 view box and renders them on
 * request. A lookup finds a body by name. colored() puts the colour in place of the placeholder
 * and wraps the body in a full SVG document, carrying the colour's alpha as group opacity. paint()
 * parses that text with QSvgRenderer and draws it centred as a square. pixmap() paints into a
 * transparent pixmap, and names() and contains() read the same table. Nothing is cached between
 * draws: every paint builds and parses the SVG text anew.
 */
#include "ui/common/SymbolRegistry.h"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <map>

namespace tembrel {

namespace {

// Body of each drawing inside <svg viewBox="0 0 24 24">; "C" stands for the colour.
const std::map<std::string_view, std::string_view>& drawings() {
    // A function-local static, built once on first use with thread-safe initialisation. The keys
    // are views over string literals that live for the whole program, and std::map keeps them in
    // lexicographic order.
    static const std::map<std::string_view, std::string_view> table = {
        {"speaker.wave.2.fill",
         R"(<path fill="C" d="M3 9h4l5-4.5v15L7 15H3z"/>)"
         R"(<path fill="none" stroke="C" stroke-width="2" stroke-linecap="round" d="M15.5 8.5a5 5 0 0 1 0 7M18.5 5.5a9.2 9.2 0 0 1 0 13"/>)"},
        {"speaker.slash.fill",
         R"(<path fill="C" d="M3 9h4l5-4.5v15L7 15H3z"/>)"
         R"(<path fill="none" stroke="C" stroke-width="2" stroke-linecap="round" d="M15 9l6 6M21 9l-6 6"/>)"},
        {"hifispeaker.fill",
         R"(<path fill="C" fill-rule="evenodd" d="M8.5 2h7A2.5 2.5 0 0 1 18 4.5v15a2.5 2.5 0 0 1-2.5 2.5h-7A2.5 2.5 0 0 1 6 19.5v-15A2.5 2.5 0 0 1 8.5 2zM12 5a2 2 0 1 0 0 4a2 2 0 1 0 0-4zM12 11.5a3.5 3.5 0 1 0 0 7a3.5 3.5 0 1 0 0-7z"/>)"},
        {"slider.horizontal.3",
         R"(<path fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round" d="M3 6h18M3 12h18M3 18h18"/>)"
         R"(<circle cx="15" cy="6" r="2.6" fill="C"/><circle cx="8" cy="12" r="2.6" fill="C"/><circle cx="17" cy="18" r="2.6" fill="C"/>)"},
        {"app.dashed",
         R"(<rect x="3" y="3" width="18" height="18" rx="5" fill="none" stroke="C" stroke-width="1.6" stroke-dasharray="3.2 2.2"/>)"},
        {"pin",
         R"(<path fill="none" stroke="C" stroke-width="1.7" stroke-linejoin="round" d="M9 3h6l-1 6.2 3.2 3.3V14H6.8v-1.5L10 9.2z"/>)"
         R"(<path fill="none" stroke="C" stroke-width="1.7" stroke-linecap="round" d="M12 14v7"/>)"},
        {"pin.fill",
         R"(<path fill="C" stroke="C" stroke-width="1.7" stroke-linejoin="round" d="M9 3h6l-1 6.2 3.2 3.3V14H6.8v-1.5L10 9.2z"/>)"
         R"(<path fill="none" stroke="C" stroke-width="1.7" stroke-linecap="round" d="M12 14v7"/>)"},
        {"pin.slash",
         R"(<path fill="none" stroke="C" stroke-width="1.7" stroke-linejoin="round" d="M9 3h6l-1 6.2 3.2 3.3V14H6.8v-1.5L10 9.2z"/>)"
         R"(<path fill="none" stroke="C" stroke-width="1.7" stroke-linecap="round" d="M12 14v7M3.5 3.5l17 17"/>)"},
        {"lock.shield.fill",
         R"(<path fill="C" fill-rule="evenodd" d="M12 2l8 3v6c0 5-3.5 9-8 11-4.5-2-8-6-8-11V5zM9 11h6v5H9zM10 11V9.2a2 2 0 0 1 4 0V11h-1.2V9.2a0.8 0.8 0 0 0-1.6 0V11z"/>)"},
        {"line.3.horizontal",
         R"(<path fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" d="M4 6.5h16M4 12h16M4 17.5h16"/>)"},
        {"gearshape.fill",
         R"(<path fill="C" fill-rule="evenodd" d="M19.45 9.69 L21.95 9.77 L21.95 14.23 L19.45 14.31 L18.90 15.64 L20.61 17.46 L17.46 20.61 L15.64 18.90 L14.31 19.45 L14.23 21.95 L9.77 21.95 L9.69 19.45 L8.36 18.90 L6.54 20.61 L3.39 17.46 L5.10 15.64 L4.55 14.31 L2.05 14.23 L2.05 9.77 L4.55 9.69 L5.10 8.36 L3.39 6.54 L6.54 3.39 L8.36 5.10 L9.69 4.55 L9.77 2.05 L14.23 2.05 L14.31 4.55 L15.64 5.10 L17.46 3.39 L20.61 6.54 L18.90 8.36Z M12 8.6a3.4 3.4 0 1 0 0 6.8a3.4 3.4 0 1 0 0-6.8Z"/>)"},
        {"chevron.down",
         R"(<path fill="none" stroke="C" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round" d="M5.5 9l6.5 6.5L18.5 9"/>)"},
        {"chevron.up",
         R"(<path fill="none" stroke="C" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round" d="M5.5 15l6.5-6.5L18.5 15"/>)"},
        {"chevron.down.circle",
         R"(<circle cx="12" cy="12" r="9.5" fill="none" stroke="C" stroke-width="1.6"/>)"
         R"(<path fill="none" stroke="C" stroke-width="1.9" stroke-linecap="round" stroke-linejoin="round" d="M8 10.5l4 4 4-4"/>)"},
        {"xmark.circle.fill",
         R"(<path fill="C" fill-rule="evenodd" d="M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20zM14.69 7.76 L16.24 9.31 L13.56 12.00 L16.24 14.69 L14.69 16.24 L12.00 13.56 L9.31 16.24 L7.76 14.69 L10.44 12.00 L7.76 9.31 L9.31 7.76 L12.00 10.44Z"/>)"},
        {"info.circle",
         R"(<circle cx="12" cy="12" r="9.5" fill="none" stroke="C" stroke-width="1.6"/>)"
         R"(<circle cx="12" cy="7.6" r="1.3" fill="C"/><path fill="none" stroke="C" stroke-width="2" stroke-linecap="round" d="M12 11v6"/>)"},
        {"info.circle.fill",
         R"(<path fill="C" fill-rule="evenodd" d="M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20zM12 6.3a1.3 1.3 0 1 0 0 2.6a1.3 1.3 0 1 0 0-2.6zM11 10.5h2v7h-2z"/>)"},
        {"checkmark",
         R"(<path fill="none" stroke="C" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round" d="M5 12.5l4.5 4.5L19 7"/>)"},
        {"checkmark.circle.fill",
         R"(<path fill="C" fill-rule="evenodd" d="M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20zM6.35 13.25 L10.67 17.56 L17.71 9.38 L15.89 7.82 L10.53 14.04 L8.05 11.55Z"/>)"},
        {"cup.and.saucer.fill",
         R"(<path fill="C" d="M4.5 6.5h12v5.5a5.5 5.5 0 0 1-5.5 5.5h-1A5.5 5.5 0 0 1 4.5 12z"/>)"
         R"(<path fill="none" stroke="C" stroke-width="1.8" d="M16.5 8.5h1.5a2.6 2.6 0 0 1 0 5.2h-1.8"/>)"
         R"(<path fill="none" stroke="C" stroke-width="2" stroke-linecap="round" d="M3 20.2h16.5"/>)"},
        {"menubar.rectangle",
         R"(<rect x="2.5" y="4" width="19" height="16" rx="3" fill="none" stroke="C" stroke-width="1.6"/>)"
         R"(<path fill="C" d="M5.5 4h13a3 3 0 0 1 3 3v2h-19V7a3 3 0 0 1 3-3z"/>)"},
        {"macwindow",
         R"(<rect x="2.5" y="4" width="19" height="16" rx="3" fill="none" stroke="C" stroke-width="1.6"/>)"
         R"(<path fill="none" stroke="C" stroke-width="1.4" d="M2.5 9h19"/>)"
         R"(<circle cx="5.5" cy="6.5" r="0.9" fill="C"/><circle cx="8" cy="6.5" r="0.9" fill="C"/><circle cx="10.5" cy="6.5" r="0.9" fill="C"/>)"},
        {"keyboard",
         R"(<rect x="2" y="6" width="20" height="12" rx="2" fill="none" stroke="C" stroke-width="1.6"/>)"
         R"(<path fill="C" d="M5 9h2v2H5zM8.5 9h2v2h-2zM12 9h2v2h-2zM15.5 9h2v2h-2zM6.5 12.2h2v2h-2zM10 12.2h2v2h-2zM13.5 12.2h2v2h-2zM17 12.2h2v2h-2z"/>)"
         R"(<path fill="none" stroke="C" stroke-width="1.6" stroke-linecap="round" d="M8 16h8"/>)"},
    };
    return table;
}

// Replaces each "C" attribute value with the colour as #rrggbb. The hex name carries no alpha, so
// the alpha goes on an enclosing group's opacity. For example, white at alpha 0.5 gives
// fill="#ffffff" inside <g opacity="0.500000">.
std::string colored(std::string_view body, const QColor& color) {
    const std::string rgb = color.name(QColor::HexRgb).toStdString();
    // std::to_string writes six decimals, so full opacity becomes 1.000000.
    const std::string alpha = std::to_string(color.alphaF());
    std::string out;
    // This is only an estimate: each replacement adds six characters, and appending grows the
    // string further if needed.
    out.reserve(body.size() + 64);
    // Every "C" in the table is a complete attribute value: ="C".
    for (std::size_t i = 0; i < body.size(); ++i) {
        // Near the end, compare takes the shorter remainder, which never equals the
        // three-character pattern, so the tail is copied unchanged.
        if (body.compare(i, 3, "\"C\"") == 0) {
            out += '"' + rgb + '"';
            // Together with the loop's ++i, this moves past all three characters of the match.
            i += 2;
        } else {
            out += body[i];
        }
    }
    // The width and height match the view box; paint() scales the drawing to whatever rect it is
    // given.
    return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24"><g opacity=")" +
           alpha + "\">" + out + "</g></svg>";
}

}  // namespace

const std::vector<std::string_view>& SymbolRegistry::names() {
    // Built once from the table, so the list follows the map's sorted order and its views point at
    // the same static literals.
    static const std::vector<std::string_view> list = [] {
        std::vector<std::string_view> all;
        for (const auto& [name, body] : drawings()) all.push_back(name);
        return all;
    }();
    return list;
}

bool SymbolRegistry::contains(std::string_view name) { return drawings().contains(name); }

std::optional<std::string> SymbolRegistry::svg(std::string_view name, const QColor& color) {
    auto it = drawings().find(name);
    // An unknown name gives nullopt, so callers can tell a missing symbol apart from a drawing.
    if (it == drawings().end()) return std::nullopt;
    return colored(it->second, color);
}

// Returns false without drawing when the name is unknown or the generated SVG text fails to parse.
bool SymbolRegistry::paint(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& color) {
    const std::optional<std::string> text = svg(name, color);
    if (!text) return false;
    QSvgRenderer renderer(QByteArray::fromStdString(*text));
    if (!renderer.isValid()) return false;
    // Square drawings, centred in whatever rect they are given.
    const qreal side = std::min(rect.width(), rect.height());
    renderer.render(&painter, QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side));
    return true;
}

QPixmap SymbolRegistry::pixmap(std::string_view name, const QColor& color, QSizeF size, qreal devicePixelRatio) {
    // The physical size is the logical size times the ratio: 16 × 16 at ratio 2 gives 32 × 32
    // pixels. Setting the ratio lets painting use logical coordinates.
    QPixmap pm((size * devicePixelRatio).toSize());
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it is cleared to transparent first, keeping areas
    // outside the drawing clear.
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    // The result is ignored, so an unknown name yields a fully transparent pixmap.
    paint(painter, QRectF(QPointF(0, 0), size), name, color);
    return pm;
}

}  // namespace tembrel
