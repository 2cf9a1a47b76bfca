/* Declares n as char[8] twice, with r pointing at it; main calls (*r)(1). */
char n[8];
char *r = n;
char n[8];
int main(void) {
    (*r)(1);
    return 0;
}
