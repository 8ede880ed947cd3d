#include "evdev_keys.h"

namespace korvel_platform {
namespace {

struct Entry {
  uint16_t mac_code;
  uint16_t evdev;
};

constexpr Entry kKeys[] = {
    {0, 30},    {1, 31},    {2, 32},    {3, 33},    {4, 35},    {5, 34},    {6, 44},    {7, 45},    {8, 46},
    {9, 47},    {11, 48},   {12, 16},   {13, 17},   {14, 18},   {15, 19},   {16, 21},   {17, 20},   {18, 2},
    {19, 3},    {20, 4},    {21, 5},    {22, 7},    {23, 6},    {25, 10},   {26, 8},    {28, 9},    {29, 11},
    {31, 24},   {32, 22},   {34, 23},   {35, 25},   {37, 38},   {38, 36},   {40, 37},   {45, 49},   {46, 50},
    {36, 28},   {48, 15},   {51, 14},   {53, 1},    {117, 111}, {115, 102}, {119, 107}, {116, 104}, {121, 109},
    {123, 105}, {124, 106}, {125, 108}, {126, 103},
};

constexpr uint32_t kModifierKeys[kModifierCount] = {42, 29, 56, 125};

}  // namespace

uint32_t EvdevKeyFor(uint16_t mac_code) {
  for (const Entry& entry : kKeys) {
    if (entry.mac_code == mac_code) return entry.evdev;
  }
  return 0;
}

uint32_t EvdevModifierKey(Modifier modifier) { return kModifierKeys[modifier]; }

}  // namespace korvel_platform
