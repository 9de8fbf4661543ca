// A setting whose name the page would not know.
const double kBusThresholdDb = -30.0;
const double kLimiterGain = 1.0;
