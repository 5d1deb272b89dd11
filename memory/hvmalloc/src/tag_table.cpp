/*
 * Gives each tag its name and group from one constant array. The tag's value is the row's index,
 * so the rows must follow the enumeration, and the search by name returns that same index.
 */
#include "tag_table.h"

#include <cstring>
#include <iterator>

namespace halvo::hvmalloc {
namespace {

// A group is itself a tag, so its name comes from the same table: Cloth has the group
// MemTag_Dynamic, whose row reads "Dynamic".
struct TagRow {
  const char* name;
  MemTag group;
};

/// In the order of the enumeration.
constexpr TagRow kTags[] = {
    {"UnTagged", MemTag_UnTagged},
    {"Default", MemTag_Default},
    {"Dynamic", MemTag_Dynamic},
    {"Cloth", MemTag_Dynamic},
    {"Blast", MemTag_Dynamic},
    {"Collision", MemTag_Dynamic},
    {"Render", MemTag_Render},
    {"ShaderCompositor", MemTag_Render},
    {"ShaderCompositorManger", MemTag_Render},
    {"Texture", MemTag_Render},
    {"Material", MemTag_Render},
    {"Device", MemTag_Device},
    {"CommonBuffer", MemTag_Device},
    {"VertexBuffer", MemTag_Device},
    {"IndexBuffer", MemTag_Device},
    {"ComputeBuffer", MemTag_Device},
    {"PixelBuffer", MemTag_Device},
    {"UniformBuffer", MemTag_Device},
    {"Python", MemTag_Python},
    {"World", MemTag_World},
    {"Camera", MemTag_World},
    {"MeshData", MemTag_World},
    {"Prefab", MemTag_World},
    {"Effect", MemTag_Effect},
    {"EffectInstance", MemTag_Effect},
    {"Sfx", MemTag_Effect},
    {"UI", MemTag_UI},
    {"UIMesh", MemTag_UI},
    {"UIMeshGeometry", MemTag_UI},
    {"Cocos", MemTag_Cocos},
    {"CocosTexture2D", MemTag_Cocos},
    {"Audio", MemTag_Audio},
    {"Common", MemTag_Common},
    {"MemPool", MemTag_Common},
    {"AlignedMemPool", MemTag_Common},
    {"FrameMemoryAllocator", MemTag_Common},
    {"StackMemoryAllocator", MemTag_Common},
    {"NameSystem", MemTag_Common},
    {"StringHandle", MemTag_Common},
    {"TbbObjectPool", MemTag_Common},
    {"Animation", MemTag_Animation},
    {"RawAnimation", MemTag_Animation},
    {"AniamtionGraph", MemTag_Animation},
};
constexpr int kTagCount = std::size(kTags);
// Catches a missing or surplus row when the build runs, but not two rows that have changed places.
static_assert(kTagCount == MemTag_AniamtionGraph + 1);

}  // namespace

const char* GetMemTagName(MemTag tag) { return tag < kTagCount ? kTags[tag].name : "MemTag_EmptyName"; }

MemTag GetMemTagGroup(MemTag tag) { return tag < kTagCount ? kTags[tag].group : tag; }

int FindMemTagByName(const char* name) {
  for (int tag = 0; tag < kTagCount; ++tag) {
    // The row's exact spelling and case count: "Texture" is found, while "texture" and
    // "AnimationGraph" give -1.
    if (std::strcmp(kTags[tag].name, name) == 0) return tag;
  }
  return -1;
}

}  // namespace halvo::hvmalloc
