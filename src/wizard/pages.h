// The layout of each page: which widget stands in which slot, and where.
#pragma once

class UPDATER;

// Lays the current page of updater out into its widget slots; slot 0 (the
// corner Exit) is left alone. The language page is laid out only when it is
// new (new_page); every other page makes all its widgets anew on every call,
// each one releasing the widget it replaces. Returns true when the language
// page has activated its only button: that button passes on unseen, so no
// widget is drawn this time.
bool lay_out_page(UPDATER& updater, bool new_page);
