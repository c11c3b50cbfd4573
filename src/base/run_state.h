// Switches and settings of one run. The driver clears them at start-up and
// gives the settings their defaults before pass 2; pass 2's directives change
// them, later passes and the object writer read them.
#pragma once

struct RunState {
    bool war_level;        // statistics lines and warnings
    bool check_sum;        // print the checksum at the end
    bool config_end;       // configuration records before the EEPROM records
    bool obj_list;         // pass 11 writes the encoded word on each line
    bool main_unreadable;  // a read of the main file failed: no file is touched

    int maxromsize;         // program-memory words
    int auto_min_address;   // first address of automatic RAM allocation
    int auto_next_address;  // next free address
    int auto_max_address;   // last address of automatic RAM allocation
    int data_mem_size;      // data-EEPROM bytes
    int data_mem_pointer;   // next data-EEPROM address of the name form of #DAT

    // Once-only marks of the four setting directives.
    bool set_maxromsize, set_auto_min, set_auto_max, set_data_mem_size;
};

extern RunState g_run;
