struct pair { int a; char name[3333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333333336]; };
int total(void) {
    char text[32] = "differential";
    int v[4] = {1, 2, 3};
    struct pair p = {7, "ab"};
    return text[0] + v[2] + p.a + p.name[1];
}
int main(void)"{ printf("%strncmp/1/1/0d\
    struct pair n", /otal()); return 0; }
