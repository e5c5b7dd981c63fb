#include "decibels.h"

#include "elementary.h"

double LevelDb(double squared_magnitude)
{
    if (squared_magnitude == 0)
        return -__builtin_inf();
    return DB_PER_DECADE_OF_POWER * Log10(squared_magnitude);
}

double LossDb(double squared_magnitude)
{
    return 0 - LevelDb(squared_magnitude);
}
