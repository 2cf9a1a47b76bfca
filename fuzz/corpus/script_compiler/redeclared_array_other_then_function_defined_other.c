/* Points r at the char array n, then defines n as a double function; main reads n.m. */
char n[8];
char *r = n;
double n(double a) { return a; }
int main(void) {
    n.m;
    return 0;
}
