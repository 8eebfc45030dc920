#pragma once
// Archives made at test time, and the application objects the components need.
#include <QString>

// Runs tests/support/make_archive.py: KIND into PATH; fails the test when it cannot.
bool makeArchive(const QString& kind, const QString& path, int n = 0);

// Starts the form layer (toolkit, screen, application) with the program's title.
void startFormLayer();
