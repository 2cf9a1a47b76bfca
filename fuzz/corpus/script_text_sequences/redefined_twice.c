/* ck returns kz(). Later texts redefine kz, once twice next to an initialiser with no expression,
   before out receives ck(). */
int kz() { return 1; } int ck() { return kz(); }
%%
int kz() { return 2; }
%%
int kz() { return 3; } int kz() { return 4; } int bad = ;
%%
out("%d", ck());
