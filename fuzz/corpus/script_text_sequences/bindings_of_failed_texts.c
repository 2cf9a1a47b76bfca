/* Texts separated by %% each bind names with @ 4096, and the middle text also ends in #error. */
int kept_name @ 4096;
%%
int kept_name @ 4096;
int fresh_name @ 4096;
#error stop
%%
int kept_name @ 4096;
