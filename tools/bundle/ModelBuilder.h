#pragma once

#include "bundle/BundleWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessera
{
namespace bundle
{

/** A generated file: its path below res/ and its bytes. */
struct GeneratedFile
{
    std::string path;
    std::vector<std::uint8_t> bytes;
};

/**
 * The game's model bundles: low-poly, flat-shaded meshes (position, normal and colour per
 * vertex, one normal per face) with one node per model, named as the game's templates are.
 * Units are map tiles, z up. Decorations stand on the ground at z = 0; the cars face +y and
 * have their origin one tile above the ground, where the game holds its bots.
 * - "models/Cars.qmf": BotPlayer, BotRed, BotBlue (parts CarBody, CarCabin, Wheel).
 * - "models/Sky.qmf": Sky, a dome facing inwards with a vertex-colour gradient (part Sky).
 * - "models/Decorations.qmf": Rock, Boulder (Rock), Pine, Tree (Bark, Leaves), Barrier
 *   (Barrier) and WIND, the finish gate (GatePost, GateBanner).
 * The races' floors, models/Ground.qmf, are drawn from their maps by the course generator.
 */
std::vector<GeneratedFile> gameModelBundles();

} // namespace bundle
} // namespace tessera
