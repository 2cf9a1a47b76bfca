/* stepz is defined, then redefined with a body returning STd, and then called from a later text. */
double stepz() { return 1; }
%%
double stepz() { return STd; }
%%
double vz; vz = stepz();
