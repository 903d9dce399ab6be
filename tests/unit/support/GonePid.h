// A process id that surely runs no more: a child that has ended and been reaped.
#pragma once

int GonePid();
