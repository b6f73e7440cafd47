/*
 * Gives the progression screens their image tints, the player taken from view parameters, and the
 * copying and placing of list rows. For a list, FitContent must run before PlaceRow, because rows
 * are placed relative to half the content's height and a later resize would leave them off.
 */
#include "screens/progression/ProgressionUi.h"

#include <algorithm>
#include <cmath>

#include "engine/Ui.h"
#include "net/http/Player.h"

namespace ProgressionUi {

void SetColor(Node* node, std::string_view hex) {
    if (!node) return;
    Image* image = node->Get<Image>();
    Color c;
    // Keeps the image's own alpha, and leaves the colour alone when the text does not parse.
    if (image && Color::Parse(hex, c)) image->color = Color{c.r, c.g, c.b, image->color.a};
}

std::shared_ptr<Player> PlayerParam(const ViewParams& params, std::size_t index) {
    if (const auto* shared = ViewParam<std::shared_ptr<Player>>(params, index)) return *shared;
    // The pointer shares ownership with an empty shared_ptr, so releasing the result never deletes
    // the player.
    if (const auto* raw = ViewParam<Player*>(params, index))
        if (*raw) return std::shared_ptr<Player>(std::shared_ptr<Player>{}, *raw);  // not owned
    return nullptr;
}

Node* CopyRow(Node* tpl, Node* content, std::size_t index) {
    if (!tpl || !content) return nullptr;
    Node* row = content->AddChild(tpl->Clone());
    row->SetName(tpl->name() + "_" + std::to_string(index));
    row->SetActive(false);
    return row;
}

namespace {

Vec2 RowSize(const Node* row) {
    return row ? row->EffectiveSize() : Vec2{0, 0};
}

}  // namespace

void PlaceRow(Node* content, Node* row, std::size_t index, int columns, float gap) {
    if (!content || !row) return;
    columns = std::max(columns, 1);
    const Vec2 cs = content->EffectiveSize();
    const Vec2 rs = RowSize(row);
    const auto line = static_cast<float>(index / static_cast<std::size_t>(columns));
    const auto col = static_cast<float>(index % static_cast<std::size_t>(columns));
    const float cellW = cs.x / static_cast<float>(columns);
    // Positions count from the content's centre: a width of 600 in 3 columns gives x = -200, 0 and
    // 200.
    row->localPosition.x = columns == 1 ? 0.0f : -cs.x / 2 + cellW * (col + 0.5f);
    row->localPosition.y = cs.y / 2 - gap - rs.y / 2 - line * (rs.y + gap);
}

void FitContent(Node* content, const Node* row, std::size_t count, float minHeight, int columns, float gap) {
    if (!content || !row) return;
    columns = std::max(columns, 1);
    // Rounds up, so 7 entries in 3 columns need 3 lines.
    const std::size_t lines =
        (count + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns);
    const float need = gap + static_cast<float>(lines) * (RowSize(row).y + gap);
    const float h = std::max(need, minHeight);
    if (content->stretch) {
        // Read while stretch is still set, so the width in effect is kept.
        content->size = content->EffectiveSize();
        content->stretch = false;
    }
    content->size.y = h;
    // Top edge at the parent's top edge: the list starts scrolled to its first entry.
    const float parentH = content->parent() ? content->parent()->EffectiveSize().y : h;
    // A parent 500 high and content 800 high give y = -150, which puts both top edges at 250.
    content->localPosition.y = parentH / 2 - h / 2;
}

}  // namespace ProgressionUi
