#pragma once
// Races write records: every race test keeps its records file in a folder of its own, never in the
// user's data folder.
#include <filesystem>
#include <string>

namespace RecordsSandbox {
// A fresh, empty records file under the test's own folder `name`; returns the folder.
std::filesystem::path fresh(const std::string& name);
}
