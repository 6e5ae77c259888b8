#pragma once
// Report descriptors as the keyboard could present them: all three collections on one node with
// report ids, or one collection per interface, two of them without report ids.

#include <cstdint>
#include <vector>

namespace orvantix::test::hid {

using Bytes = std::vector<std::uint8_t>;

// Vendor collection: 63 data bytes each way behind report id 4.
inline const Bytes kControlNumbered{
    0x06, 0x1C, 0xFF,  // Usage Page (0xFF1C)
    0x09, 0x92,        // Usage (0x92)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x04,        //   Report ID (4)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x3F,        //   Report Count (63)
    0x09, 0x01,        //   Usage (1)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0x09, 0x02,        //   Usage (2)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)
    0xC0,              // End Collection
};

// Consumer control: one 16-bit code behind report id 3.
inline const Bytes kConsumerNumbered{
    0x05, 0x0C,        // Usage Page (Consumer)
    0x09, 0x01,        // Usage (Consumer Control)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x03,        //   Report ID (3)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x03,  //   Logical Maximum (0x3FF)
    0x19, 0x00,        //   Usage Minimum (0)
    0x2A, 0xFF, 0x03,  //   Usage Maximum (0x3FF)
    0x75, 0x10,        //   Report Size (16)
    0x95, 0x01,        //   Report Count (1)
    0x81, 0x00,        //   Input (Data, Array, Absolute)
    0xC0,              // End Collection
};

// Status: one output byte behind report id 5.
inline const Bytes kStatusNumbered{
    0x05, 0x08,        // Usage Page (LEDs)
    0x09, 0x89,        // Usage (0x89)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x05,        //   Report ID (5)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x01,        //   Report Count (1)
    0x09, 0x01,        //   Usage (1)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)
    0xC0,              // End Collection
};

// The consumer collection alone, without report ids.
inline const Bytes kConsumerUnnumbered{
    0x05, 0x0C,        // Usage Page (Consumer)
    0x09, 0x01,        // Usage (Consumer Control)
    0xA1, 0x01,        // Collection (Application)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x03,  //   Logical Maximum (0x3FF)
    0x19, 0x00,        //   Usage Minimum (0)
    0x2A, 0xFF, 0x03,  //   Usage Maximum (0x3FF)
    0x75, 0x10,        //   Report Size (16)
    0x95, 0x01,        //   Report Count (1)
    0x81, 0x00,        //   Input (Data, Array, Absolute)
    0xC0,              // End Collection
};

// The status collection alone, without report ids.
inline const Bytes kStatusUnnumbered{
    0x05, 0x08,  // Usage Page (LEDs)
    0x09, 0x89,  // Usage (0x89)
    0xA1, 0x01,  // Collection (Application)
    0x75, 0x08,  //   Report Size (8)
    0x95, 0x01,  //   Report Count (1)
    0x09, 0x01,  //   Usage (1)
    0x91, 0x02,  //   Output (Data, Variable, Absolute)
    0xC0,        // End Collection
};

inline Bytes Concat(std::initializer_list<const Bytes*> parts) {
    Bytes all;
    for (const Bytes* part : parts) {
        all.insert(all.end(), part->begin(), part->end());
    }
    return all;
}

// The whole keyboard on one node.
inline const Bytes kKeyboardNumbered =
    Concat({&kControlNumbered, &kConsumerNumbered, &kStatusNumbered});

}  // namespace orvantix::test::hid
