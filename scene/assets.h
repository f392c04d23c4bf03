// The match's asset holders.
#pragma once
