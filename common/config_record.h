// Placeholder until the record lands.
#pragma once
namespace qm { struct ConfigRecord {}; }
