#pragma once

// Loads Qt's own Japanese texts (file dialog, message box buttons), whatever the locale.
void loadJapaneseTranslations();
