#pragma once

#include <cstdint>

/// What memory is for. Each block is a group, named after its first tag. Tools match on the names, misspelt or not.
enum MemTag : std::uint16_t {
  MemTag_UnTagged,

  MemTag_Default,

  MemTag_Dynamic,
  MemTag_Cloth,
  MemTag_Blast,
  MemTag_Collision,

  MemTag_Render,
  MemTag_ShaderCompositor,
  MemTag_ShaderCompositorManger,
  MemTag_Texture,
  MemTag_Material,

  MemTag_Device,
  MemTag_CommonBuffer,
  MemTag_VertexBuffer,
  MemTag_IndexBuffer,
  MemTag_ComputeBuffer,
  MemTag_PixelBuffer,
  MemTag_UniformBuffer,

  MemTag_Python,

  MemTag_World,
  MemTag_Camera,
  MemTag_MeshData,
  MemTag_Prefab,

  MemTag_Effect,
  MemTag_EffectInstance,
  MemTag_Sfx,

  MemTag_UI,
  MemTag_UIMesh,
  MemTag_UIMeshGeometry,

  MemTag_Cocos,
  MemTag_CocosTexture2D,

  MemTag_Audio,

  MemTag_Common,
  MemTag_MemPool,
  MemTag_AlignedMemPool,
  MemTag_FrameMemoryAllocator,
  MemTag_StackMemoryAllocator,
  MemTag_NameSystem,
  MemTag_StringHandle,
  MemTag_TbbObjectPool,

  MemTag_Animation,
  MemTag_RawAnimation,
  MemTag_AniamtionGraph,
};

/// Which back end a block came from.
enum MemAllocType : std::int32_t { MemAllocType_C = 0, MemAllocType_LowLevel = 1, MemAllocType_Scalable = 2 };
