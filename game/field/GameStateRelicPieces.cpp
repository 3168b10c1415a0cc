// Relic pieces: their codes and sprite names, the uncovered pieces drawn on the field, a carried
// piece arriving and the relic flow it advances, the relics' order and their tiles' places.

#include "game/field/GameState.h"

#include "engine/graphics/SpriteBatch.h"
#include "game/field/FieldDrawing.h"
#include "placesdk/PlaceLayer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

using Engine::ref_ptr;

// Returns 31 plus the second number, or 0 when the name does not fit. The first number is checked
// but dropped: "relic2-5" gives 36.
int CGameState::ParseRelicPieceCode(const char* name)
{
    // "relic", a number, "-", a number (as "relic%d-%d" reads them); a number beyond the int range
    // reads as no code.
    if (name == nullptr || std::strncmp(name, "relic", 5) != 0)
        return 0;
    char* end = nullptr;
    // Clearing errno first makes ERANGE refer to this strtol call only.
    errno = 0;
    const long first = std::strtol(name + 5, &end, 10);
    // The first number needs a '-' right after it. Without digits, end stays at name + 5 and the
    // name is refused.
    if (end == name + 5 || *end != '-' || errno == ERANGE || first < INT_MIN || first > INT_MAX)
        return 0;
    const char* secondText = end + 1;
    errno = 0;
    const long second = std::strtol(secondText, &end, 10);
    // The bounds keep 31 + second inside int. Text after the second number is not checked, so
    // "relic1-2x" gives 33.
    if (end == secondText || errno == ERANGE || second < INT_MIN + 31L || second > INT_MAX - 31L)
        return 0;
    return 31 + static_cast<int>(second);
}

// Reverses ParseRelicPieceCode, with the pack taken from the current profile (0 without an
// application or a profile). Kind 36 with pack index 1 gives "relic2-5"; kind 0 gives an empty
// name.
Engine::CString CGameState::GetRelicSpriteName(int kind) const
{
    if (kind == 0)
        return Engine::CString("");
    const CPlayerProfile* profile = application ? application->GetCurrentProfile() : nullptr;
    const int pack = profile ? profile->GetPackIndex() : 0;
    return Engine::CString::Format("relic%d-%d", pack + 1, kind - 31);
}

void CGameState::DrawRelicPieces(Engine::Graphics::CSpriteBatch& batch)
{
    const Engine::Geometry::CRect range = GetVisibleCells();
    for (int y = range.top; y < range.bottom; ++y)
    {
        for (int x = range.left; x < range.right; ++x)
        {
            ref_ptr<CFieldStaticItem> ground = GetStaticItem(CCell(x, y));
            // Only pieces already uncovered are drawn: their ground's clear count must be 0 and
            // they must carry a relic code.
            if (!ground || ground->m_nClearCount != 0 || ground->m_nRelicPiece == 0)
                continue;
            Engine::Graphics::CSprite* sprite =
                figuresSprites->GetSpriteByString(GetRelicSpriteName(ground->m_nRelicPiece));
            sprite->SetFrame(0);
            // No level is lit: the lighting factor is 1.
            const Engine::Geometry::CVector2 centre = ground->GetScreenCenter();
            batch.DrawColoredCentered(FieldColor(ground->m_fAlpha), sprite, centre.x, centre.y);
        }
    }
    // The flush comes before the bottom menu layer is drawn, so the menu lies over the pieces.
    batch.FlushIfBatching();
    if (gamePlace)
        gamePlace->GetLayer("bottom_menu").DrawToBatch(batch, 0.0f, 0.0f, 1.0f);
}

void CGameState::OnRelicPieceArrived(ref_ptr<CCollectedTool> tool)
{
    RemoveCollectedTool(tool);
    // The count is tested before the increment, so only the first arriving piece starts and shows
    // the front pending relic.
    if (collectedPieceCount == 0 && !pendingRelics.empty())
    {
        pendingRelics.front()->m_bStarted = true;
        pendingRelics.front()->m_bVisible = true;
    }
    ++collectedPieceCount;
    // The equality holds once, as the count reaches relicPieceCount. The front relic then moves to
    // assembledRelics, and the stable sort keeps relics with equal m_nIndex in arrival order.
    if (collectedPieceCount == relicPieceCount && !pendingRelics.empty())
    {
        GetSoundPart()->PlayFX("relic_piece_fly2");
        assembledRelics.push_back(pendingRelics.front());
        std::stable_sort(assembledRelics.begin(), assembledRelics.end(), CompareRelicOrder);
        pendingRelics.erase(pendingRelics.begin());
    }
}

bool CGameState::CompareRelicOrder(ref_ptr<CCollectedRelic> a, ref_ptr<CCollectedRelic> b)
{
    return a->m_nIndex < b->m_nIndex;
}

// Gives the position of the object's place object in the "relic_tiles" layer. A missing
// levelPlace, a null object and an object not in the layer all return 0, the same as the first
// tile.
int CGameState::GetRelicTileIndex(const Engine::Graphics::PlaceFile::CPlaceObject* object) const
{
    if (!levelPlace || object == nullptr)
        return 0;
    const PlaceSDK::CPlaceLayer* layer = levelPlace->GetLayer("relic_tiles").GetLayer();
    const std::vector<PlaceSDK::CPlaceObject*>& objects = layer->GetObjects();
    auto found = std::find(objects.begin(), objects.end(), object->GetObject());
    return found == objects.end() ? 0 : static_cast<int>(found - objects.begin());
}
