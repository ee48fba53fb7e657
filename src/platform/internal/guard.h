#pragma once
// Headers under platform/internal/ belong to the engine's own sources. Game
// code reaches the engine through the public headers beside this folder.
#ifndef BQ_PLATFORM_INTERNAL
#error "platform/internal/ headers are the engine's own; include the public platform header instead"
#endif
