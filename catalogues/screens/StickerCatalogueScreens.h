#pragma once

// Registers the sticker catalogue on the editor's storyboard and the sticker pack panel on the tool panels'.
void registerStickerCatalogueScreens();
